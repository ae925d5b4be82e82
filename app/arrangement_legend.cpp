// SPDX-License-Identifier: MIT
#include "app/arrangement_legend.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <functional>

#include "app/arrangement_colour.h"
#include "output/arrangement_picture.h"

namespace tonvell::app {

namespace {

// Swatch sizes in logical pixels: Swatch scales the pixmap by the screen's device pixel ratio, so
// a 24×12 swatch becomes 48×24 real pixels at ratio 2. The voice strip is twice as wide, and a
// plain voice swatch is kSwatchHeight + 4 = 16 wide.
constexpr int kSwatchWidth = 24;
constexpr int kSwatchHeight = 12;

// The drawing rectangle starts half a pixel in, so one-pixel pens fall on whole pixels, and it
// leaves a row above and two below. For width 24 it is QRectF(0.5, 1.5, 23, 9). Without an
// application object the ratio falls back to 1.
QPixmap Swatch(int width, const std::function<void(QPainter&, QRectF)>& draw) {
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1;
    QPixmap pixmap(QSize(width, kSwatchHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    draw(painter, QRectF(0.5, 1.5, width - 1, kSwatchHeight - 3));
    return pixmap;
}

// The six voices' colours side by side, at the given opacity.
QPixmap VoiceStrip(double opacity) {
    // The 47-pixel-wide rectangle is split evenly among the voices. Cells may have fractional
    // widths, and each starts where the one before it ends.
    return Swatch(kSwatchWidth * 2, [opacity](QPainter& p, QRectF r) {
        const double cell = r.width() / zum::kVoiceCount;
        for (int v = 0; v < zum::kVoiceCount; ++v) {
            p.fillRect(QRectF(r.left() + v * cell, r.top(), cell, r.height()),
                       ColourOf(VoiceColour(v), opacity));
        }
    });
}

// The right edge is pulled in one pixel so the outline stays inside the pixmap: 0.5 + 23 − 1 =
// 22.5. A dashed pen draws 3 units and leaves 2.
QPixmap Outline(Rgb colour, bool dashed) {
    return Swatch(kSwatchWidth, [colour, dashed](QPainter& p, QRectF r) {
        QPen pen(ColourOf(colour), 1);
        if (dashed) {
            pen.setDashPattern({3, 2});
        }
        p.setPen(pen);
        p.drawRect(r.adjusted(0, 0, -1, 0));
    });
}

// Voice 0 at full strength on the left half and at the lost-part opacity on the right, with a
// 1.5-wide line on the centre. The line runs one pixel past the bars, which are themselves inset
// one pixel top and bottom.
QPixmap CutMark() {
    return Swatch(kSwatchWidth, [](QPainter& p, QRectF r) {
        p.fillRect(QRectF(r.left(), r.top() + 1, r.width() / 2, r.height() - 2),
                   ColourOf(VoiceColour(0)));
        p.fillRect(QRectF(r.center().x(), r.top() + 1, r.width() / 2, r.height() - 2),
                   ColourOf(VoiceColour(0), kLostPartOpacity));
        p.setPen(QPen(ColourOf(kCutMarkColour), 1.5));
        p.drawLine(QPointF(r.center().x(), r.top() - 1), QPointF(r.center().x(), r.bottom() + 1));
    });
}

}  // namespace

// add() captures layout by reference, so switching it to styles after the voice loop sends every
// later entry to the second row. Only that row's widgets are collected in styleEntries_.
ArrangementLegend::ArrangementLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("arrangementLegend"));
    // The voices on one row, the ways a note is drawn besides a plain bar on
    // the next.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto* voices = new QHBoxLayout;
    auto* styles = new QHBoxLayout;
    for (QHBoxLayout* row : {voices, styles}) {
        row->setSpacing(4);
        rows->addLayout(row);
    }
    QHBoxLayout* layout = voices;
    // The caption's object name is what Entries() searches for. Both labels are made children of
    // the legend itself, so they count as its direct children.
    const auto add = [&](const QPixmap& swatch, const QString& text) {
        auto* picture = new QLabel;
        picture->setPixmap(swatch);
        auto* caption = new QLabel(text);
        caption->setObjectName(QStringLiteral("legendEntry"));
        picture->setParent(this);
        caption->setParent(this);
        layout->addWidget(picture);
        layout->addWidget(caption);
        layout->addSpacing(8);
        if (layout == styles) {
            styleEntries_ << picture << caption;
        }
    };
    for (int v = 0; v < zum::kVoiceCount; ++v) {
        const Rgb colour = VoiceColour(v);
        add(Swatch(kSwatchHeight + 4,
                   [colour](QPainter& p, QRectF r) { p.fillRect(r, ColourOf(colour)); }),
            tr("voice %1").arg(v));
    }
    // Keeps the entries packed to the left as the window widens.
    voices->addStretch(1);
    layout = styles;
    add(VoiceStrip(kLostPartOpacity), tr("lost part"));
    add(CutMark(), tr("voice taken by another note"));
    add(Outline(VoiceColour(0), false), tr("never sounds: voice taken at once"));
    add(Outline(kSilentColour, true), tr("never sounds: channels 10–16"));
    layout->addStretch(1);
}

// Hides the pictures and captions of the second row only. The voice row is never affected.
void ArrangementLegend::SetNoteStylesShown(bool shown) {
    for (QWidget* entry : styleEntries_) {
        entry->setVisible(shown);
    }
}

// Visibility is not checked, so hidden style entries are still listed.
QStringList ArrangementLegend::Entries() const {
    QStringList texts;
    for (const QLabel* label :
         findChildren<QLabel*>(QStringLiteral("legendEntry"), Qt::FindDirectChildrenOnly)) {
        texts << label->text();
    }
    return texts;
}

}  // namespace tonvell::app
