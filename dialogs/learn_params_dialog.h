// The learning and error parameters dialog (1503, German 4503), in the New
// and the Open chain. Both learning values start empty at every opening; the
// observations show when they are above 0. On Ok: "Error " (1041) becomes
// enteredLearnRate, the step size; "Learningrate " (1042) enteredTolerance;
// 1043 the observations. Refused on Ok, with a box and the dialog left open
// with what was typed and nothing stored: observations below 1.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

struct LearnParamsDialog {
    AppState& state;
    bool confirmed = false;  // Ok stored the values: the chain goes on
};

long learnParamsDlgProc(LearnParamsDialog& context, platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
