// The drawing with Qt Charts, on the offscreen platform unless the program
// runs its own QApplication.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plot/render.h"

namespace quarvel::plot_detail {

namespace {

const QColor kObservedColour(0x1f, 0x77, 0xb4);     // blue
const QColor kNetworkColour(0xd6, 0x27, 0x28);      // red
const QColor kPersistenceColour(0xff, 0x7f, 0x0e);  // orange

// A QApplication for one drawing when the program has none. Qt sets the
// process locale from the environment when it starts; the locale is put
// back afterwards, since the program writes its numbers in the C locale.
class OffscreenApplication {
public:
    OffscreenApplication() : locale_(std::setlocale(LC_ALL, nullptr)), handler_(qInstallMessageHandler(quiet)) {
        if (QCoreApplication::instance() == nullptr) {
            own_ = std::make_unique<QApplication>(argc_, argv_);
        }
    }
    ~OffscreenApplication() {
        own_.reset();
        qInstallMessageHandler(handler_);
        std::setlocale(LC_ALL, locale_.c_str());
    }
    OffscreenApplication(const OffscreenApplication&) = delete;
    OffscreenApplication& operator=(const OffscreenApplication&) = delete;

    // False when the program runs a QCoreApplication or QGuiApplication,
    // which cannot hold a chart.
    bool usable() const { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

private:
    // Qt's notes on the offscreen platform (no runtime folder, no size
    // hints) are not the user's concern; a failure to draw is reported by
    // the result.
    static void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

    std::string locale_;
    QtMessageHandler handler_;
    // QApplication keeps references to these for its whole life and takes
    // the options it has read out of them, so each instance has its own.
    char name_[8] = "quarvel";
    char platformOption_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, platformOption_, platform_, nullptr};
    int argc_ = 3;
    std::unique_ptr<QApplication> own_;
};

QLineSeries* lineSeries(const QString& name, const QColor& colour, Qt::PenStyle style) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour);
    pen.setWidthF(2.0);
    pen.setStyle(style);
    series->setPen(pen);
    return series;
}

// The range of the values of `all`: 0 to 1 when there are none, widened by
// 1 either way when they are all the same.
std::pair<double, double> valueRange(const std::vector<QLineSeries*>& all) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const QLineSeries* series : all) {
        for (const QPointF& p : series->points()) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    if (!std::isfinite(low)) {
        return {0.0, 1.0};
    }
    if (!(high > low)) {
        return {low - 1.0, high + 1.0};
    }
    return {low, high};
}

// Adds the axes to `chart` and the lines of `all` on them.
void addAxes(QChart& chart, const ForecastPlot& plot, const std::vector<QLineSeries*>& all) {
    const auto [low, high] = valueRange(all);
    auto* xAxis = new QValueAxis;
    xAxis->setTitleText(QString::fromStdString(plot.xLabel));
    const bool whole = std::all_of(plot.x.begin(), plot.x.end(), [](double v) { return v == std::floor(v); });
    xAxis->setLabelFormat(whole ? "%.0f" : "%g");
    const double first = plot.x.front();
    const double last = plot.x.back() > first ? plot.x.back() : first + 1.0;
    xAxis->setRange(first, last);
    xAxis->applyNiceNumbers();
    auto* yAxis = new QValueAxis;
    yAxis->setTitleText(QString::fromStdString(plot.yLabel));
    yAxis->setRange(low, high);
    yAxis->applyNiceNumbers();
    chart.addAxis(xAxis, Qt::AlignBottom);
    chart.addAxis(yAxis, Qt::AlignLeft);
    for (QLineSeries* series : all) {
        chart.addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
}

// The chart of the plot, owned by the caller.
std::unique_ptr<QChart> chartOf(const ForecastPlot& plot, const std::string& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(QString::fromStdString(title));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    chart->setTitleFont(titleFont);
    chart->setBackgroundBrush(Qt::white);
    chart->setAnimationOptions(QChart::NoAnimation);

    std::vector<QLineSeries*> all;
    std::vector<QLineSeries*> unnamed;  // the legend names each kind once
    std::vector<bool> named(3, false);
    const QString names[3] = {"observed", "network", "persistence"};
    const QColor colours[3] = {kObservedColour, kNetworkColour, kPersistenceColour};
    const Qt::PenStyle styles[3] = {Qt::SolidLine, Qt::SolidLine, Qt::DashLine};
    // One line per run of finite values: a value that is not a number (a
    // diverged forecast, or no forecast there) breaks the line, and spans
    // are not joined to each other.
    const auto addLines = [&](int kind, std::size_t begin, std::size_t end, const std::vector<double>& y,
                              std::size_t offset) {
        QLineSeries* line = nullptr;
        for (std::size_t t = begin; t < end; ++t) {
            const double v = y[t - offset];
            if (!std::isfinite(v)) {
                line = nullptr;
                continue;
            }
            if (line == nullptr) {
                line = lineSeries(names[kind], colours[kind], styles[kind]);
                all.push_back(line);
                if (named[std::size_t(kind)]) {
                    unnamed.push_back(line);
                }
                named[std::size_t(kind)] = true;
            }
            line->append(plot.x[t], v);
        }
    };
    addLines(0, 0, plot.x.size(), plot.observed, 0);
    for (const PlotSpan& span : plot.spans) {
        addLines(1, span.begin, span.end, span.network, span.begin);
        addLines(2, span.begin, span.end, span.persistence, span.begin);
    }

    addAxes(*chart, plot, all);
    chart->legend()->setAlignment(Qt::AlignBottom);
    for (QLineSeries* series : unnamed) {
        for (QLegendMarker* marker : chart->legend()->markers(series)) {
            marker->setVisible(false);
        }
    }
    return chart;
}

}  // namespace

bool available() {
    return true;
}

Status render(const ForecastPlot& plot, const std::string& title, Format format, int width, int height,
              std::string& bytes) {
    OffscreenApplication application;
    if (!application.usable()) {
        return Error{ErrorKind::NotReady, "", 0, 0, "plots need a QApplication, and the program runs another kind"};
    }
    QChartView view(chartOf(plot, title).release());  // the view owns the chart
    view.setRenderHint(QPainter::Antialiasing);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(width, height);
    view.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == Format::Png) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            return Error{ErrorKind::OutOfMemory, "", 0, 0, "no memory for a plot of this size"};
        }
        image.fill(Qt::white);
        QPainter painter(&image);
        view.render(&painter);
        painter.end();
        if (!image.save(&buffer, "PNG")) {
            return Error{ErrorKind::CannotWrite, "", 0, 0, "the plot could not be encoded as PNG"};
        }
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(QString::fromStdString(title));
        QPainter painter(&svg);
        view.render(&painter);
        painter.end();
    }
    view.hide();
    bytes.assign(buffer.data().constData(), std::size_t(buffer.data().size()));
    return success();
}

}  // namespace quarvel::plot_detail
