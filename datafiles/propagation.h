// The propagation run and the multi-step forecast: the current network
// applied to the records of a propagation data file, and fed its own outputs.
//
// Propagation data file: n input values per record, separated by any
// whitespace, read as the records are propagated until the first value that
// cannot be read or is not finite.
//
// Result file of a propagation run, "%d %d" header without a line feed, then
// per record a line feed, the n inputs with "%f ", nine more blanks and the m
// outputs with "%f "; after the last complete record one line feed. A partial
// last record is echoed after that line feed, without outputs or line feed:
//
//   2 1\n0.100000 0.200000          0.512345 \n0.300000 0.400000          0.523456 \n
//
// Result file of a forecast of R steps: "n m\n", then per step the step's n
// inputs with "%f " and a line feed, its m outputs with "%f " and a line feed,
// and a line of 26 number signs with a line feed.
//
// Every value propagated is appended to the predictions. Files are written
// whole through writeFileAtomically; on any failure the network's values and
// the predictions are as they were and an earlier result file is left intact.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/app_state.h"
#include "engine/network.h"
#include "engine/prediction_store.h"
#include "engine/status.h"

namespace quarvel {

// How a propagation run ended. A value that is not a number, or not a finite
// one, ends the run as the end of the file would; the run still succeeds.
struct PropagationOutcome {
    std::int64_t records = 0;        // complete records propagated
    std::int32_t partialValues = 0;  // values of a partial last record echoed
    // When a non-number ended the run: its 1-based number among the file's
    // values and its line; both 0 when the file simply ended.
    std::int64_t badValue = 0;
    std::int64_t badLine = 0;
    bool badNotFinite = false;  // that value is a number, but not a finite one
};

class NumberScanner;

// One value of a record of a propagation data file into `value`. False where
// the data end: at the end of the text, or at a value that is not a number or
// not a finite one, which `outcome` then records (badValue, badLine,
// badNotFinite).
bool readRecordValue(NumberScanner& scan, float& value, PropagationOutcome& outcome);

// Propagates every record of the propagation data file `dataFileName`
// through `net` into the result file `resultFileName` and appends the m
// outputs of each record to `predictions`. Leaves the input layer
// holding the last complete record's inputs, of which the values of a partial
// last record have replaced the first, and the output layer that record's
// outputs: the starting point of runForecast. Fails with NotReady (no
// network), BadShape (a network without inputs, whose reading would never
// end), CannotOpen (the data file), CannotWrite (the result file) and
// OutOfMemory. `outcome`, when given, is set on success.
Status runPropagation(Network& net, const std::string& dataFileName, const std::string& resultFileName,
                      PredictionStore& predictions, PropagationOutcome* outcome = nullptr);

// Rewrites the result file `resultFileName` with a forecast of `runs` steps
// (none when it is below 1) from the input and output layers of `net` as they
// stand: each step shifts the inputs by m towards unit 1 and appends the
// previous outputs as the newest m inputs. Appends runs x m values to
// `predictions`. Fails with NotReady (no network), BadShape (more outputs than
// inputs), CannotWrite and OutOfMemory.
Status runForecast(Network& net, std::int16_t runs, const std::string& resultFileName, PredictionStore& predictions);

// What the propagation dialog runs on the state: runPropagation of
// files.propagationFileName into files.resultFileName, then runForecast of
// results.propagationRuns steps when that is above 1. A forecast the network
// cannot make (more outputs than inputs) is refused before anything is read
// or written. When the forecast fails, the propagation's result file and
// values stay.
Status runPropagationChain(AppState& state, PropagationOutcome* outcome = nullptr);

// The forecasts a result file holds, in the order of the observed values they
// forecast, read line by line. A propagation result gives each complete
// record's m outputs in record order (a partial last record has none). A
// forecast result, told apart by its fourth line being the line of number
// signs, gives the origin's own forecast first (the last m inputs of step 1),
// then the outputs of each step; it needs no more outputs than inputs. Fails
// as readResultCounts does for the header, with BadShape for a line that
// does not fit the layout and a forecast header of more outputs than inputs,
// with NotANumber for a word or a value that is not finite, each naming the
// file and line; `forecasts` is then unchanged.
Status parseResultForecasts(std::istream& in, const std::string& file, std::vector<float>& forecasts);

// parseResultForecasts on the named file; fails also with CannotOpen.
Status readResultForecasts(const std::string& path, std::vector<float>& forecasts);

}  // namespace quarvel
