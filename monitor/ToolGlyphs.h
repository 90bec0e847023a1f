// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window's own 16 x 16 glyphs for the Setup and Filter buttons.
#pragma once

#include <QIcon>

QIcon SetupGlyph();
QIcon FilterGlyph();
