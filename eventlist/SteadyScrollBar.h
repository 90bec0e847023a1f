// SPDX-License-Identifier: GPL-3.0-or-later
// A scroll bar that repaints only when what it shows changes.
#pragma once

#include <QRect>
#include <QScrollBar>

// A list that grows by a few rows at a time changes the bar's range at every refresh; once the
// slider is as small as it gets, at the top, that moves no pixel, but a plain bar repaints anyway.
class SteadyScrollBar : public QScrollBar {
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint shows: the slider's place and size, and whether either end is reached.
    struct Look {
        QRect slider;
        bool atMinimum = true;
        bool atMaximum = true;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    Look m_painted; // by the last paint
};
