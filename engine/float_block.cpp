#include "engine/float_block.h"

#include <limits>

namespace quarvel {

bool FloatBlock::allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(float)) {
        return false;
    }
    // calloc gives zeroed pages lazily, so a large buffer costs nothing until used.
    void* memory = std::calloc(count == 0 ? 1 : count, sizeof(float));
    if (memory == nullptr) {
        return false;
    }
    data_.reset(static_cast<float*>(memory));
    size_ = count;
    return true;
}

}  // namespace quarvel
