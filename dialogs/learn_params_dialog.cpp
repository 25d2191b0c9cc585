/*
 * Takes the two learning values and the number of observations from their fields and stores them
 * together or not at all. confirm converts all three before it checks or stores anything, and sets
 * confirmed just before it dismisses the dialog, so a flag still false means that the state is as
 * it was.
 */
#include "dialogs/learn_params_dialog.h"

#include "dialogs/dialog_procedure.h"
#include "dialogs/fields.h"
#include "platform/dialogs.h"
#include "resources/ids.h"

namespace quarvel::dialogs {

namespace {

using namespace resources;

void fill(const AppState& state, platform::Window dialog) {
    setFieldLimits(dialog, kLearnParamsDialog);
    // A count of 0 or less leaves the field empty; if nothing is typed, it reads back as 0 and Ok
    // refuses it.
    if (state.entries.observationCount > 0) {
        setIntegerField(dialog, kLearnParamsObservations, state.entries.observationCount);
    }
}

void confirm(LearnParamsDialog& context, platform::Window dialog) {
    AppState& state = context.state;
    const float learnRate = readRealField(dialog, kLearnParamsLearnRate);
    const float tolerance = readRealField(dialog, kLearnParamsTolerance);
    const std::int16_t observations = readIntegerField(dialog, kLearnParamsObservations);
    // The test is on the low 16 bits: "65536" gives 0 and is refused, "65537" gives 1 and passes.
    if (observations < 1) {
        const std::string value = std::to_string(observations);
        refuseField(dialog, state.settings.languageOffset, kLearnParamsObservations, MessageId::ObservationsTooFew,
                    {value});
        return;
    }
    state.learning.enteredLearnRate = learnRate;
    state.learning.enteredTolerance = tolerance;
    state.entries.observationCount = observations;
    context.confirmed = true;
    platform::dismissDialog(dialog, kLearnParamsOk);
}

}  // namespace

long learnParamsDlgProc(LearnParamsDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    return okDialogProc(
        dialog, msg, p1, p2, kLearnParamsOk, [&] { fill(context.state, dialog); }, [&] { confirm(context, dialog); });
}

}  // namespace quarvel::dialogs
