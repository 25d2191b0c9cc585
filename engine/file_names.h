// The names of the files the program reads and writes, kept whole (a name
// cut to a buffer's length would silently name another file).
#pragma once

#include <string>

#include "engine/shared.h"

namespace quarvel {

struct FileNames {
    std::string structureFileName;
    std::string trainingFileName;
    std::string propagationFileName;
    std::string resultFileName;
    SharedText virtualResultFileName;  // bare name; a virtual loop sets it on its worker
    std::string realResultFileName;
};

}  // namespace quarvel
