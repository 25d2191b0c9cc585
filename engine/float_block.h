// An owned, zero-filled block of floats whose allocation can fail softly.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace quarvel {

class FloatBlock {
public:
    FloatBlock() = default;

    // Replaces the block by `count` floats of 0.0. Returns false, and leaves
    // the block as it was, when the memory cannot be had or the byte count
    // overflows.
    bool allocate(std::size_t count);

    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Free {
        void operator()(float* p) const { std::free(p); }
    };
    std::unique_ptr<float[], Free> data_;
    std::size_t size_ = 0;
};

}  // namespace quarvel
