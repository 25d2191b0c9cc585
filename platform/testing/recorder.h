// The seams' observer: what the library's .cpp files share. Nothing outside
// platform/testing/ includes this.
#pragma once

#include "platform/internal.h"
#include "platform/testing/testing.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quarvel::platform::test::seams {

class Recorder final : public Observer {
public:
    void posting(Window window, unsigned msg, long p1, long p2) override;
    void sending(Window window, unsigned msg, long p1, long p2) override;
    void boxOpening(Window box) override;
    void boxShown(Window box) override;
    void boxClosed(Window box, int result, std::string_view path) override;
    void textDrawn(Window client, Point baseline, std::string_view text, Color color) override;
    void areaErased(Window client, const Rect& area, bool whole) override;

    // Main thread only.
    std::deque<DialogAnswer> dialogs;
    std::deque<int> messageBoxes;
    std::deque<std::optional<std::string>> fileBoxes;
    std::vector<std::shared_ptr<BoxRecord>> records;  // shared: a box fills in its result after it closed
    std::unordered_map<Window, std::shared_ptr<BoxRecord>> open;
    std::map<Window, std::vector<DrawnText>> texts;

    // Any thread.
    void trace(TraceKind kind, Window window, unsigned msg, long p1, long p2);
    std::mutex traceMutex;
    bool tracing = false;  // under traceMutex
    std::vector<TraceEntry> traced;
    std::thread::id mainThread = std::this_thread::get_id();

    // Forgets the answers, records and trace.
    void clear();
};

// Made by enable(); never destroyed, so a late worker never meets a dead one.
Recorder& recorder();

}  // namespace quarvel::platform::test::seams
