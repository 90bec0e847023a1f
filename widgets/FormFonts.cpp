// SPDX-License-Identifier: GPL-3.0-or-later
// Forms are laid out for "MS Sans Serif" and "Courier New". Where those are missing, fontconfig
// would pick a wider face and cut captions at their fixed widths; the Liberation faces keep the
// widths of the fonts the layout was made for.
#include "widgets/FormFonts.h"

#include <QFont>

void UseFormFonts()
{
#ifndef Q_OS_WIN
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
#endif
}
