// SPDX-License-Identifier: GPL-3.0-or-later
// The font configuration read ahead: fontconfig keeps the configuration that its first reader
// loads, for the whole process, and Qt's font database takes it from there.
#include "widgets/FontConfigPreload.h"

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <fontconfig/fontconfig.h>
#endif

FontConfigPreload::FontConfigPreload()
{
#ifndef Q_OS_WIN
    m_reader = std::thread([] { FcInit(); });
#endif
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (m_reader.joinable())
        m_reader.join();
}
