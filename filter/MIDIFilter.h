// SPDX-License-Identifier: GPL-3.0-or-later
// The filter window: channel and message-class boxes, ten stored presets, ChannelFilter.
#pragma once

#include "ui_MIDIFilter.h"

#include <QDialog>

#include <array>

// Entry i is true while messages on MIDI channel i (0-15) are dropped; it mirrors the box
// chn(i+1) of the filter window after every handler of the window.
extern std::array<bool, 16> ChannelFilter;

// The components of the form data are public members under their own names (Presets, chn1 ..
// chn16, filt1 .. filt8, ...), as the main window and the message handler address them.
class TForm2 : public QDialog, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* Owner);

    // The 24 boxes as they stand: bit n-1 is filt(n), bit n+7 is chn(n); bits 24-31 are 0.
    quint32 GetFilterMask() const;
    // Ticks or clears every box from the mask (bits 24-31 ignored), then refreshes
    // ChannelFilter. Each box that changes runs its click handler at once, in box order.
    void SetFilterMask(quint32 mask);

    // Whether the message-class box filt(n), n = 1 to 8, is ticked.
    bool ClassBoxTicked(int n) const;

    void PresetsClick(QObject* Sender);
    void chnClick(QObject* Sender);
    void filtClick(QObject* Sender);

signals:
    // Ours: a box changed, by the user or by a preset; GetFilterMask() tells how they stand now.
    void FilterChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The box named prefix + n, found by name as the form data names it.
    QCheckBox* FindBox(const char* prefix, int n) const;
    static bool BoxTicked(const QCheckBox* box);
    // After a box changed: the boxes under the edited preset, which is then the selected one.
    void StoreEditedPreset();
    void StorePreset(int preset);
    void StoreCurrent(int preset);
    // One box per problem: writes that the same problem spoils again show none.
    void ShowStoreFailure();

    // chn1 .. chn16 and filt1 .. filt8, found by name once.
    std::array<QCheckBox*, 16> m_channelBoxes{};
    std::array<QCheckBox*, 8> m_classBoxes{};
};

// The filter window, from the main window's start-up to its closing.
extern TForm2* Form2;
