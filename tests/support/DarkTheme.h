// SPDX-License-Identifier: GPL-3.0-or-later
// A dark desktop palette for the duration of a test, and the contrast of two colours as WCAG 2
// defines it (1:1 to 21:1), to tell whether text reads on its background.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <algorithm>
#include <cmath>

// Light text on dark ground, as dark desktop themes set it.
inline QPalette DarkPalette()
{
    QPalette dark;
    const QColor ground(42, 42, 46);
    const QColor text(230, 230, 230);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, ground);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, text);
    return dark;
}

// Sets the dark palette for the whole application and puts the previous one back at the end.
class ScopedDarkPalette {
public:
    ScopedDarkPalette() : m_previous(QApplication::palette()) { QApplication::setPalette(DarkPalette()); }
    ~ScopedDarkPalette() { QApplication::setPalette(m_previous); }
    ScopedDarkPalette(const ScopedDarkPalette&) = delete;
    ScopedDarkPalette& operator=(const ScopedDarkPalette&) = delete;

private:
    QPalette m_previous;
};

inline double RelativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double ContrastRatio(const QColor& first, const QColor& second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
