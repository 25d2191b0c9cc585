#include "datafiles/structure_file.h"

#include <new>
#include <vector>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"

namespace quarvel {

namespace {

Status positionError(ErrorKind kind, const std::string& file, NumberScanner& scan, std::string detail) {
    const std::int64_t line = scan.line();
    return Error{kind, file, scan.valuesRead() + 1, line, std::move(detail), kExitFailure};
}

// A value could not be read: the text ended, or it holds a non-number or a
// number that is not finite.
Status readFailure(const std::string& file, NumberScanner& scan, ReadResult read, const char* what) {
    if (read == ReadResult::End) {
        // The number of the missing value goes into the words, so that the
        // message still begins "ends early".
        return Error{ErrorKind::EndedEarly,
                     file,
                     0,
                     0,
                     "ends early: value " + std::to_string(scan.valuesRead() + 1) + " (" + what + ") is missing",
                     kExitFailure};
    }
    if (read == ReadResult::NotFinite) {
        return positionError(ErrorKind::NotFinite, file, scan, std::string("is not a finite number (") + what + ")");
    }
    return positionError(ErrorKind::NotANumber, file, scan, std::string("is not a number (") + what + ")");
}

Status readFailure(const std::string& file, NumberScanner& scan, const char* what) {
    return readFailure(file, scan, scan.atEnd() ? ReadResult::End : ReadResult::NotANumber, what);
}

// Reads `count` weights into `into`.
Status readWeights(const std::string& file, NumberScanner& scan, float* into, std::size_t count) {
    for (std::size_t e = 0; e < count; ++e) {
        if (const ReadResult read = scan.readFiniteFloat(into[e]); read != ReadResult::Value) {
            return readFailure(file, scan, read, "a weight");
        }
    }
    return success();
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

namespace {

Status withFile(const Status& s, const std::string& fileName) {
    Error e = s.error();
    e.file = fileName;
    return e;
}

// The first line and the layer sizes: `rate` and `sizes`, checked as a shape.
Status parseHeader(NumberScanner& scan, const std::string& fileName, float& rate, std::vector<std::int32_t>& sizes) {
    char first = 0;
    if (!scan.readChar(first) || first != 'N') {
        return Error{ErrorKind::NotAStructureFile,
                     fileName,
                     0,
                     0,
                     scan.offset() == 0 ? "is empty, not a structure file"
                                        : "is not a structure file (it does not begin with \"N\")",
                     kExitNotAStructureFile};
    }
    if (const ReadResult read = scan.readFiniteFloat(rate); read != ReadResult::Value) {
        return readFailure(fileName, scan, read, "the learning rate");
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
    if (Status s = checkLayerSizes(sizes); !s) {
        return withFile(s, fileName);
    }
    return success();
}

// The weights of a file of `size` bytes: a file too short for its header is
// refused before the network that the header asks for is allocated.
Status readBoundedWeights(NumberScanner& scan, const std::string& fileName, const std::vector<std::int32_t>& sizes,
                          std::uint64_t declared, std::uint64_t size, Network& fresh) {
    // Every weight takes a character and all but the last a separator.
    const std::uint64_t rest = size > scan.offset() ? size - scan.offset() : 0;
    const std::uint64_t room = (rest + 1) / 2;
    if (declared > room) {
        return Error{ErrorKind::TooManyWeights,
                     fileName,
                     0,
                     0,
                     "declares " + std::to_string(declared) + " weights, but the rest of the file holds at most " +
                         std::to_string(room) + (room == 1 ? " value" : " values"),
                     kExitFailure};
    }
    if (Status s = allocateNetwork(sizes, fresh); !s) {
        return withFile(s, fileName);
    }
    for (Matrix& w : fresh.weights) {
        if (Status s = readWeights(fileName, scan, w.block.data(), std::size_t(w.rows) * std::size_t(w.cols)); !s) {
            return s;
        }
    }
    return success();
}

// The weights of a stream of unknown length: read first, into memory that
// grows with what was read, then the network is allocated.
Status readStreamedWeights(NumberScanner& scan, const std::string& fileName, const std::vector<std::int32_t>& sizes,
                           std::uint64_t declared, Network& fresh) {
    std::vector<float> weights;
    try {
        for (std::uint64_t e = 0; e < declared; ++e) {
            float w = 0.0f;
            if (const ReadResult read = scan.readFiniteFloat(w); read != ReadResult::Value) {
                return readFailure(fileName, scan, read, "a weight");
            }
            weights.push_back(w);
        }
    } catch (const std::bad_alloc&) {
        return Error{ErrorKind::OutOfMemory, fileName, 0, 0, "not enough memory for a network of this size",
                     kExitTrainingData};
    }
    if (Status s = allocateNetwork(sizes, fresh); !s) {
        return withFile(s, fileName);
    }
    copyWeightsIn(fresh, weights.data());
    return success();
}

Status parse(NumberScanner& scan, const std::string& fileName, Network& net, float& learnRate,
             std::optional<std::uint64_t> size) {
    float rate = 0.0f;
    std::vector<std::int32_t> sizes;
    if (Status s = parseHeader(scan, fileName, rate, sizes); !s) {
        return s;
    }
    // The shape check bounds the element count, so this sum cannot overflow.
    std::uint64_t declared = 0;
    for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
        declared += std::uint64_t(sizes[l]) * std::uint64_t(sizes[l + 1]);
    }
    Network fresh;
    Status read = size.has_value() ? readBoundedWeights(scan, fileName, sizes, declared, *size, fresh)
                                   : readStreamedWeights(scan, fileName, sizes, declared, fresh);
    if (!read) {
        return read;
    }
    net = std::move(fresh);
    learnRate = rate;
    return success();
}

}  // namespace

Status parseStructureFile(std::string_view text, const std::string& fileName, Network& net, float& learnRate) {
    NumberScanner scan(text);
    return parse(scan, fileName, net, learnRate, text.size());
}

Status parseStructureFile(std::istream& in, const std::string& fileName, Network& net, float& learnRate,
                          std::optional<std::uint64_t> size) {
    NumberScanner scan(in);
    return parse(scan, fileName, net, learnRate, size);
}

Status saveStructureFile(const std::string& fileName, const Network& net, float learnRate) {
    if (!net.exists()) {
        return Error{ErrorKind::NotReady, fileName, 0, 0, "cannot be saved: there is no network yet", kExitFailure};
    }
    return writeFileAtomically(fileName, formatStructureFile(net, learnRate));
}

Status readStructureFile(const std::string& fileName, Network& net, float& learnRate) {
    std::ifstream in;
    std::optional<std::uint64_t> size;
    if (Status s = openTextFile(fileName, in, &size); !s) {
        return s;
    }
    return parseStructureFile(in, fileName, net, learnRate, size);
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
