// SPDX-License-Identifier: GPL-3.0-or-later
// The filter window: channel and message-class boxes, ten stored presets, ChannelFilter.
#include "filter/MIDIFilter.h"

#include "monitor/core/FilterRule.h"
#include "widgets/Click.h"
#include "widgets/ErrorBox.h"
#include "widgets/Hint.h"
#include "widgets/MainForm.h"
#include "settings/RegUtils.h"
#include "settings/SettingsFault.h"

#include <QStyle>

// Turns the filter window's tick boxes into one bit mask and keeps a mask per preset in the
// settings. A click on a box refreshes the shared channel table if it is a channel box, announces
// the change, then stores the mask. Picking a preset stores the boxes under the preset being left,
// then loads the new mask, which runs the same click handlers for the boxes that change. The Tag
// of Presets names the preset the boxes belong to, while its ItemIndex is the one selected.
std::array<bool, 16> ChannelFilter{};
TForm2* Form2 = nullptr;

namespace {
constexpr int ChannelBoxCount = 16;
constexpr int ClassBoxCount = 8;
const QString PresetSavingError = QStringLiteral("Preset saving error!");

// Most monitors' boxes mean "show": these tool tips say that a ticked box hides.
void ExplainBoxes(TForm2& form, const std::array<QCheckBox*, ChannelBoxCount>& channels,
                  const std::array<QCheckBox*, ClassBoxCount>& classes)
{
    form.GroupBox1->setToolTip(QStringLiteral("A ticked channel is hidden from the list and not sent to MIDI Thru"));
    form.GroupBox2->setToolTip(QStringLiteral("A ticked kind of message is hidden from the list and not sent to MIDI Thru"));
    for (int n = 1; n <= ChannelBoxCount; ++n)
        if (QCheckBox* box = channels[n - 1])
            box->setToolTip(QStringLiteral("Ticked: messages on channel %1 are hidden and not sent to MIDI Thru").arg(n));
    for (QCheckBox* box : classes)
        if (box)
            box->setToolTip(QStringLiteral("Ticked: %1 messages are hidden and not sent to MIDI Thru").arg(box->text()));
    // Must follow the loop above, which has already given this box the general text.
    if (classes[6])
        classes[6]->setToolTip(QStringLiteral("System exclusive is never listed here: it is kept in the System Exclusive window (Ctrl+E)"));
    form.Presets->setToolTip(QStringLiteral("Ten stored sets of boxes: pick one to load it, and your edits are stored in it. "
                                            "Grey while monitoring runs: press Stop to switch presets."));
}

}

TForm2::TForm2(QWidget* Owner)
    : QDialog(Owner)
{
    setupUi(this);
    ApplyFormHints(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    for (int n = 1; n <= ChannelBoxCount; ++n)
        m_channelBoxes[n - 1] = FindBox("chn", n);
    for (int n = 1; n <= ClassBoxCount; ++n)
        m_classBoxes[n - 1] = FindBox("filt", n);
    ExplainBoxes(*this, m_channelBoxes, m_classBoxes);
    // Connected only now, so that loading the ticked boxes of the form data runs no handler.
    for (QCheckBox* box : m_channelBoxes)
        ConnectClick(box, this, &TForm2::chnClick);
    for (QCheckBox* box : m_classBoxes)
        ConnectClick(box, this, &TForm2::filtClick);
    ConnectClick(Presets, this, &TForm2::PresetsClick);
}

quint32 TForm2::GetFilterMask() const
{
    quint32 mask = 0;
    // Each bit is added at most once, so the sum equals a bitwise or and the loop's direction does
    // not matter: chn1 and filt1 alone give 256 + 1 = 257.
    for (int n = ChannelBoxCount; n >= 1; --n)
        if (BoxTicked(m_channelBoxes[n - 1]))
            mask += ChannelBit(n);
    for (int n = ClassBoxCount; n >= 1; --n)
        if (BoxTicked(m_classBoxes[n - 1]))
            mask += ClassBit(n);
    return mask;
}

void TForm2::SetFilterMask(quint32 mask)
{
    for (int n = 1; n <= ChannelBoxCount; ++n)
        if (QCheckBox* box = m_channelBoxes[n - 1])
            box->setChecked((mask & ChannelBit(n)) != 0);
    for (int n = 1; n <= ClassBoxCount; ++n)
        if (QCheckBox* box = m_classBoxes[n - 1])
            box->setChecked((mask & ClassBit(n)) != 0);
    // Covers the boxes whose state did not change and so ran no click handler; a box that was not
    // found counts as not dropped.
    for (int i = 0; i < ChannelBoxCount; ++i)
        ChannelFilter[i] = BoxTicked(m_channelBoxes[i]);
}

bool TForm2::ClassBoxTicked(int n) const
{
    // The range test comes first, as n - 1 indexes the array.
    return n >= 1 && n <= ClassBoxCount && BoxTicked(m_classBoxes[n - 1]);
}

void TForm2::PresetsClick(QObject*)
{
    const int preset = Presets->ItemIndex();
    if (preset < 0)
        return;
    // The boxes still show the preset in Tag, so they are stored there first. Tag has to move
    // before SetFilterMask, whose click handlers store under Tag and would otherwise write the new
    // boxes into the old preset.
    if (preset != Presets->Tag()) {
        StorePreset(Presets->Tag());
        Presets->SetTag(preset);
    }
    // Read in full before any box changes: each changed box stores a half-applied mask under this
    // same preset, and only the last change leaves the whole set there.
    const quint32 mask = static_cast<quint32>(ReadIntegerSetting(PresetValueName(preset), PresetMaskDefault));
    SetFilterMask(mask);
    StoreCurrent(preset);
}

void TForm2::chnClick(QObject* Sender)
{
    auto* box = qobject_cast<QCheckBox*>(Sender);
    if (!box)
        return;
    bool isNumber = false;
    // Drops the three letters of the prefix: "chn12" gives 12, which sets entry 11.
    const int channel = box->objectName().mid(3).toInt(&isNumber);
    if (isNumber && channel >= 1 && channel <= ChannelBoxCount)
        ChannelFilter[channel - 1] = box->isChecked();
    // Before the store, whose failure box waits for the user: the drop applies at once.
    emit FilterChanged();
    StoreEditedPreset();
}

void TForm2::filtClick(QObject*)
{
    emit FilterChanged();
    StoreEditedPreset();
}

void TForm2::showEvent(QShowEvent* event)
{
    // Looked up in the icon theme when first shown: at start-up, before the main window's first
    // paint, that lookup took about a third of the work.
    if (BitBtn1->icon().isNull())
        BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Centres the window on the main one, frame included, each time it is shown, by stepping back
    // half its own size from the centre point.
    if (QWidget* mainForm = MainForm(); mainForm && mainForm != this)
        move(mainForm->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

QCheckBox* TForm2::FindBox(const char* prefix, int n) const
{
    // Null when the form has no such box; BoxTicked then reads it as unticked.
    return findChild<QCheckBox*>(QLatin1String(prefix) + QString::number(n));
}

bool TForm2::BoxTicked(const QCheckBox* box)
{
    return box && box->isChecked();
}

void TForm2::StoreEditedPreset()
{
    // Stored under Tag, not ItemIndex, since Tag is the preset these boxes were loaded from; only
    // then are the two brought together.
    StorePreset(Presets->Tag());
    Presets->SetTag(Presets->ItemIndex());
    StoreCurrent(Presets->ItemIndex());
}

void TForm2::StorePreset(int preset)
{
    if (!WriteIntegerSetting(PresetValueName(preset), GetFilterMask()))
        ShowStoreFailure();
}

void TForm2::StoreCurrent(int preset)
{
    if (!WriteIntegerSetting(CurrentPresetValueName, preset))
        ShowStoreFailure();
}

void TForm2::ShowStoreFailure()
{
    if (const std::optional<QString> boxText = SettingsFailureBoxText(PresetSavingError))
        ShowErrorBox(this, *boxText, ErrorBoxIcon::None);
}
