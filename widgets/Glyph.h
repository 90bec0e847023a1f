// SPDX-License-Identifier: GPL-3.0-or-later
// A 16 x 16 button glyph drawn in code on a transparent ground.
#pragma once

#include <QIcon>

#include <functional>

class QPainter;

// Runs `draw` on an antialiased painter over the glyph and gives the result as an icon.
QIcon DrawGlyph(const std::function<void(QPainter&)>& draw);
