// The store of propagated values that the result grid shows.
//
// A virtual loop appends to the store on its worker thread while the windows
// read it on the main thread, so the store guards its contents with a mutex.
// Readers take a copy (count(), value(), snapshot()) and never hold a
// reference into the store; no lock is held longer than one copy. A failed
// reserve or append leaves the store unchanged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/shared.h"
#include "engine/status.h"

namespace quarvel {

// Values in the order they were propagated, across every run of the program:
// value k (from 1) is the k-th output stored. Entry 0 is never used. The store
// grows as needed; its count (predictionCount) is 32-bit.
class PredictionStore {
public:
    PredictionStore() = default;
    PredictionStore(const PredictionStore&) = delete;
    PredictionStore& operator=(const PredictionStore&) = delete;

    // predictionCount: the index of the last value stored, 0 when empty.
    std::int32_t count() const {
        std::lock_guard lock(mutex_);
        return std::int32_t(values_.size() - 1);
    }
    // Value k for 1 <= k <= count(); 0.0 for any other k.
    float value(std::int32_t k) const {
        std::lock_guard lock(mutex_);
        return k >= 1 && std::size_t(k) < values_.size() ? values_[std::size_t(k)] : 0.0f;
    }
    // Entries 0 to count() (entry 0 is 0.0).
    std::vector<float> snapshot() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

    // Makes room for `extra` more values, so that appending that many cannot
    // fail afterwards. Fails with OutOfMemory, the store unchanged, when the
    // memory cannot be had or the count would pass 2^31 - 1.
    Status reserve(std::size_t extra) {
        std::lock_guard lock(mutex_);
        return makeRoom(extra);
    }
    // Appends `values` after the last one. Fails like reserve, the store
    // unchanged; never fails after a reserve of at least values.size().
    Status append(std::span<const float> values) {
        std::lock_guard lock(mutex_);
        if (Status s = makeRoom(values.size()); !s) {
            return s;
        }
        values_.insert(values_.end(), values.begin(), values.end());
        return success();
    }

private:
    static constexpr std::size_t kMaxValues = std::numeric_limits<std::int32_t>::max();

    // The caller holds mutex_.
    Status makeRoom(std::size_t extra) {
        const std::size_t stored = values_.size() - 1;
        if (extra > kMaxValues - stored) {
            return full("the store of propagated values is full (" + std::to_string(kMaxValues) + " values)");
        }
        const std::size_t needed = values_.size() + extra;
        if (needed <= values_.capacity()) {
            return success();
        }
        try {
            // Grow geometrically, so that many small appends stay linear in time.
            values_.reserve(std::max(needed, std::min(values_.capacity() * 2, kMaxValues + 1)));
        } catch (const std::bad_alloc&) {
            return full("not enough memory for " + std::to_string(stored + extra) + " propagated values");
        } catch (const std::length_error&) {
            return full("not enough memory for " + std::to_string(stored + extra) + " propagated values");
        }
        return success();
    }
    static Status full(std::string detail) {
        return Error{ErrorKind::OutOfMemory, "", 0, 0, std::move(detail), kExitTrainingData};
    }

    mutable std::mutex mutex_;
    std::vector<float> values_ = std::vector<float>(1, 0.0f);
};

}  // namespace quarvel
