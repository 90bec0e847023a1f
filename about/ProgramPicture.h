// SPDX-License-Identifier: GPL-3.0-or-later
// The program's picture drawn from its SVG: the About box's picture and the windows' icon.
#pragma once

#include <QIcon>
#include <QPixmap>

// The About box's 79 x 79 picture on the box's grey, without transparency, drawn at the given
// device pixel ratio so that it stays sharp on high-density screens.
QPixmap AboutPicture(qreal devicePixelRatio);

// The icon task bars and title bars show, at the sizes of the desktop's icon theme.
QIcon ProgramWindowIcon();
