// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the desktop's font configuration on a thread of its own while the application starts.
#pragma once

#include <thread>

// The first window's text needs the font configuration, whose reading is the longest single step
// before that window paints. Started before the application object, it overlaps the connection to
// the display; elsewhere than on fontconfig desktops it does nothing.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Call before the first text is laid out: a window built earlier reads the configuration a
    // second time instead of waiting for this one.
    void wait();

private:
    std::thread m_reader;
};
