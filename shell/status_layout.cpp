/*
 * Turns the program's state into a list of positioned texts without drawing anything. Small
 * helpers bring names, numbers and times to their field widths, counting UTF-8 characters and not
 * bytes, and statusRows places the results. While a worker runs, the progress values are loaded
 * one by one, so a single display may mix values from slightly different moments.
 */
#include "shell/status_layout.h"

#include <cstdio>

#include "datafiles/number_text.h"
#include "platform/windows.h"
#include "resources/ids.h"

namespace quarvel::shell {

namespace {

using platform::firstCharacters;

constexpr int kLabelX = 20;
constexpr int kValueX = 200;
constexpr std::size_t kLabelWidth = 20;
constexpr std::size_t kFileWidth = 30;
constexpr std::size_t kValueWidth = 10;

std::size_t characterCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts the
        // characters, so a two-byte umlaut adds 1.
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

std::string padded(const std::string& text, std::size_t width) {
    // Cutting comes first: it keeps the count at or below width, so the unsigned subtraction below
    // cannot wrap around.
    std::string field = firstCharacters(text, width);
    field.append(width - characterCount(field), ' ');
    return field;
}

// A name longer than its field shows "..." and its end: absolute paths
// share their beginning, so their first characters would not tell files
// apart.
std::string fileNameText(const std::string& name) {
    const std::size_t length = characterCount(name);
    if (length <= kFileWidth) {
        return name;
    }
    // Leaves room for the three dots: a name of 35 characters skips 8 and keeps its last 27, 30 in
    // all.
    std::size_t skip = length - (kFileWidth - 3);
    std::size_t at = 0;
    while (skip > 0) {
        ++at;
        // Only a byte that begins a character lowers skip, so the loop ends on such a byte and
        // substr never splits a character.
        skip -= (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
    }
    return "..." + name.substr(at);
}

std::string integerValue(long long v) {
    return padded(std::to_string(v) + " ", kValueWidth);
}

std::string floatValue(float v) {
    std::string text;
    appendValue(text, v);
    return padded(text, kValueWidth);
}

}  // namespace

std::string clockText(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // The precision pads with zeros, to four digits for the seconds: 9:05:07 becomes "09:05:0007",
    // which is exactly 10 characters.
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.4d", local.tm_hour, local.tm_min, local.tm_sec);
    return firstCharacters(text, 10);
}

std::vector<StatusText> statusRows(const AppState& state, const StringLoader& load, int height, std::time_t now,
                                   bool stopped) {
    const int offset = state.settings.languageOffset;
    std::vector<StatusText> rows;
    // A label buffer holds 19 characters and its terminator; the field is 20 wide.
    auto label = [&](int baselineFromTop, int id) {
        // Rows are given as distances from the top but stored from the bottom: at height 470 the
        // row at 40 gets baseline 430.
        rows.push_back({kLabelX, height - baselineFromTop, padded(load(id + offset, int(kLabelWidth)), kLabelWidth)});
    };
    auto fixedLabel = [&](int baselineFromTop, const char* text) {
        rows.push_back({kLabelX, height - baselineFromTop, padded(text, kValueWidth)});
    };
    auto value = [&](int baselineFromTop, std::string text, int x = kValueX) {
        rows.push_back({x, height - baselineFromTop, std::move(text)});
    };
    const struct {
        int y;
        int id;
        std::string name;
    } files[] = {
        {40, resources::kTrainingFileLabel, state.files.trainingFileName},
        {80, resources::kStructureFileLabel, state.files.structureFileName},
        {120, resources::kPropagationFileLabel, state.files.propagationFileName},
        {140, resources::kVirtualResultFileLabel, state.files.virtualResultFileName.get()},
        {160, resources::kResultFileLabel, state.files.resultFileName},
    };
    for (const auto& f : files) {
        label(f.y, f.id);
        value(f.y, fileNameText(f.name));
    }
    label(190, resources::kCycleLabel);
    value(190, integerValue(state.progress.cycleCount.load()));
    if (stopped) {
        value(190, load(resources::kStoppedMark + offset, int(kLabelWidth)), 300);
    }
    label(230, resources::kLastErrorLabel);
    value(230, floatValue(state.progress.maxError.load()));
    label(270, resources::kErrorInCycleLabel);
    value(270, floatValue(state.progress.lastMaxError.load()));
    fixedLabel(310, "Beta     :");
    value(310, floatValue(state.learning.learnRate.load()));
    fixedLabel(350, "Epsilon  :");
    value(350, floatValue(state.learning.errorTolerance.load()));
    label(390, resources::kLayersLabel);
    value(390, integerValue(state.network.layerCount));
    // One column of 50 pels for each layer, beside the layer count: the third layer (l = 2) stands
    // at x = 350.
    for (std::size_t l = 0; l < state.network.layerSizes.size(); ++l) {
        value(390, integerValue(state.network.layerSizes[l]), 250 + 50 * int(l));
    }
    label(430, resources::kStartTimeLabel);
    // Until a training has set this flag there is no start time to show, and the label stands
    // alone.
    if (state.progress.startTimeValid.load() > 0) {
        value(430, clockText(std::time_t(state.progress.startTime.load())), 140);
        value(430, clockText(now), 240);
    }
    return rows;
}

}  // namespace quarvel::shell
