// The build without the desktop packages: no plots, everything else works.
#include "plot/render.h"

namespace quarvel::plot_detail {

bool available() {
    return false;
}

Status render(const ForecastPlot&, const std::string&, Format, int, int, std::string&) {
    return Error{ErrorKind::NotReady, "", 0, 0, kCannotDrawPlots};
}

}  // namespace quarvel::plot_detail
