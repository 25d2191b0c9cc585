#include "datafiles/structure_file.h"

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"

namespace quarvel {

namespace {

Status positionError(ErrorKind kind, const std::string& file, NumberScanner& scan, std::string detail) {
    const std::int64_t line = scan.line();
    return Error{kind, file, scan.valuesRead() + 1, line, std::move(detail), kExitFailure};
}

// A value could not be read: either the text ended or it holds a non-number.
Status readFailure(const std::string& file, NumberScanner& scan, const char* what) {
    if (scan.atEnd()) {
        // The number of the missing value goes into the words, so that the
        // message still begins "ends early".
        return Error{ErrorKind::EndedEarly,
                     file,
                     0,
                     0,
                     "ends early: value " + std::to_string(scan.valuesRead() + 1) + " (" + what + ") is missing",
                     kExitFailure};
    }
    return positionError(ErrorKind::NotANumber, file, scan, std::string("is not a number (") + what + ")");
}

}  // namespace

std::string formatStructureFile(const Network& net, float learnRate) {
    std::string out = "N";
    appendFixed(out, learnRate);
    out += ' ';
    out += std::to_string(net.layerCount);
    out += '\n';
    for (std::int32_t size : net.layerSizes) {
        out += std::to_string(size);
        out += ' ';
    }
    out += '\n';
    for (const Matrix& w : net.weights) {
        out += '\n';
        for (std::int32_t i = 0; i < w.rows; ++i) {
            const float* row = w.row(i);
            for (std::int32_t j = 0; j < w.cols; ++j) {
                appendWeight(out, row[j]);
            }
            out += '\n';
        }
    }
    return out;
}

Status parseStructureFile(std::string_view text, const std::string& fileName, Network& net, float& learnRate) {
    NumberScanner scan(text);
    char first = 0;
    if (!scan.readChar(first) || first != 'N') {
        return Error{
            ErrorKind::NotAStructureFile,
            fileName,
            0,
            0,
            text.empty() ? "is empty, not a structure file" : "is not a structure file (it does not begin with \"N\")",
            kExitNotAStructureFile};
    }
    float rate = 0.0f;
    if (!scan.readFloat(rate)) {
        return readFailure(fileName, scan, "the learning rate");
    }
    std::int32_t layers = 0;
    if (!scan.readInt(layers)) {
        return readFailure(fileName, scan, "the layer count");
    }
    if (layers < 2) {
        return Error{ErrorKind::BadShape,
                     fileName,
                     0,
                     0,
                     "names " + std::to_string(layers) + " layers; a network has at least 2",
                     kExitFailure};
    }
    std::vector<std::int32_t> sizes;
    for (std::int32_t l = 0; l < layers; ++l) {
        std::int32_t size = 0;
        if (!scan.readInt(size)) {
            return readFailure(fileName, scan, "a layer size");
        }
        if (size < 1) {
            return Error{ErrorKind::BadShape,
                         fileName,
                         0,
                         0,
                         "gives layer " + std::to_string(l) + " " + std::to_string(size) +
                             " units; every layer needs at least 1",
                         kExitFailure};
        }
        sizes.push_back(size);
    }
    Network fresh;
    if (Status s = allocateNetwork(sizes, fresh); !s) {
        Error e = s.error();
        e.file = fileName;
        return e;
    }
    for (Matrix& w : fresh.weights) {
        float* element = w.block.data();
        for (std::size_t e = 0, n = std::size_t(w.rows) * std::size_t(w.cols); e < n; ++e) {
            if (!scan.readFloat(element[e])) {
                return readFailure(fileName, scan, "a weight");
            }
        }
    }
    net = std::move(fresh);
    learnRate = rate;
    return success();
}

Status saveStructureFile(const std::string& fileName, const Network& net, float learnRate) {
    if (!net.exists()) {
        return Error{ErrorKind::NotReady, fileName, 0, 0, "cannot be saved: there is no network yet", kExitFailure};
    }
    return writeFileAtomically(fileName, formatStructureFile(net, learnRate));
}

Status readStructureFile(const std::string& fileName, Network& net, float& learnRate) {
    std::string text;
    if (Status s = readTextFile(fileName, text); !s) {
        return s;
    }
    return parseStructureFile(text, fileName, net, learnRate);
}

Status loadStructureFile(const std::string& fileName, Network& net, LearningValues& learning, Results& results) {
    Network fresh;
    float rate = 0.0f;
    if (Status s = readStructureFile(fileName, fresh, rate); !s) {
        return s;
    }
    net = std::move(fresh);
    learning.learnRate.store(rate);
    results.forecastInputPrepared = false;
    return success();
}

}  // namespace quarvel
