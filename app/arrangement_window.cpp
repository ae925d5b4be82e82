// SPDX-License-Identifier: MIT
#include "app/arrangement_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <array>

#include "app/arrangement_legend.h"
#include "app/arrangement_view.h"
#include "app/transport_view.h"
#include "convert/zum_protocol.h"

namespace tonvell::app {

namespace {

// Each zoom step multiplies or divides the scale by 1.25, so one step in and one out return to the
// same scale: 1 / 1.25 = 0.8, and 0.8 × 1.25 = 1.
constexpr double kZoomStep = 1.25;

// Empty lines are skipped so no separator is doubled: {"a", "", "b"} gives "a · b". No lines gives
// an empty string.
QString StatisticsLine(const Arrangement& a) {
    QStringList parts;
    for (const std::string& line : a.statistics) {
        if (!line.empty()) {
            parts << QString::fromStdString(line);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

// A listing read back has no statistics of a conversion: its notes, the
// voices they use and how long it plays.
QString ListingSummary(const Arrangement& a) {
    // One flag per voice, so a voice taken by many notes is counted once in the total below.
    std::array<bool, zum::kVoiceCount> used{};
    for (const ArrangedNote& n : a.notes) {
        // A note no voice took (-1) reads as 255: out of range, left out.
        const auto voice = static_cast<unsigned char>(n.voice);
        if (voice < zum::kVoiceCount) {
            used[voice] = true;
        }
    }
    // Translated in the window's context because this is a free function. The playing time is the
    // arrangement's end.
    return ArrangementWindow::tr("Notes: %1 · voices used: %2 · playing time %3")
        .arg(a.notes.size())
        .arg(std::count(used.begin(), used.end(), true))
        .arg(MinutesAndSeconds(a.end.seconds));
}

}  // namespace

// The labels take plain text, so a file name with markup shows as written. The refusal and the
// view both stretch, but only one of them is shown at a time. The edited-note stays hidden until
// SetListingEdited asks for it.
ArrangementWindow::ArrangementWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(tr("Arrangement"));
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("title"));
    title_->setTextFormat(Qt::PlainText);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    statistics_ = new QLabel;
    statistics_->setObjectName(QStringLiteral("statistics"));
    statistics_->setTextFormat(Qt::PlainText);
    editedNote_ = new QLabel;
    editedNote_->setStyleSheet(QStringLiteral("color: #a00000;"));
    editedNote_->setWordWrap(true);
    editedNote_->hide();
    refusal_ = new QLabel;
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setTextFormat(Qt::PlainText);
    refusal_->setAlignment(Qt::AlignCenter);
    refusal_->setWordWrap(true);
    refusal_->hide();
    legend_ = new ArrangementLegend;
    view_ = new ArrangementView;
    // A click is passed on as a listing line only while idle and when there are commands. A
    // refused or cleared arrangement has none.
    connect(view_, &ArrangementView::MomentClicked, this, [this](double seconds) {
        if (!playing_ && !arrangement_.commands.empty()) {
            emit LineChosen(LineAtSeconds(seconds));
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    tools_ = BuildTools();
    layout->addWidget(tools_);
    layout->addWidget(title_);
    layout->addWidget(statistics_);
    layout->addWidget(legend_);
    layout->addWidget(editedNote_);
    layout->addWidget(refusal_, 1);
    layout->addWidget(view_, 1);
    BindPlayerKeys();
    resize(1000, 560);
}

// Each button's tooltip ends with its key in the platform's own notation. NoFocus means a click
// leaves the keyboard focus where it was, normally on the view.
QWidget* ArrangementWindow::BuildTools() {
    auto* tools = new QWidget;
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const QString& text, const QString& tip, const QKeySequence& keys,
                            auto action) {
        auto* b = new QPushButton(text);
        b->setToolTip(tip + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                      QStringLiteral(")"));
        b->setShortcut(keys);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    button(tr("Time −"), tr("Less time detail; also Ctrl+wheel"), QKeySequence(Qt::Key_Minus),
           [this] { view_->ZoomTime(1 / kZoomStep); });
    button(tr("Time +"), tr("More time detail; also Ctrl+wheel"), QKeySequence(Qt::Key_Plus),
           [this] { view_->ZoomTime(kZoomStep); });
    button(tr("Pitch −"), tr("Lower rows; also Ctrl+Shift+wheel"),
           QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { view_->ZoomPitch(1 / kZoomStep); });
    button(tr("Pitch +"), tr("Taller rows; also Ctrl+Shift+wheel"),
           QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { view_->ZoomPitch(kZoomStep); });
    // The button is returned, so this one can be given an object name.
    button(tr("Whole piece"), tr("The whole piece in the window"), QKeySequence(Qt::Key_0), [this] {
        view_->ShowWholePiece();
    })->setObjectName(QStringLiteral("wholePiece"));
    button(tr("1:1"), tr("The usual scale"), QKeySequence(Qt::Key_1),
           [this] { view_->ShowOneToOne(); });
    // "=" is the plus key without Shift on many keyboards.
    auto* plus = new QShortcut(QKeySequence(Qt::Key_Equal), this);
    // The same action as "Time +".
    connect(plus, &QShortcut::activated, this, [this] { view_->ZoomTime(kZoomStep); });
    row->addStretch(1);
    return tools;
}

// The player's keys work here as in the main window, which does what they
// ask: the picture's window is a window of its own, so the main window's
// shortcuts do not reach it.
void ArrangementWindow::BindPlayerKeys() {
    // The shortcuts only emit the window's signals. Playing, stopping and rewinding are left to
    // whoever is connected to them.
    const auto bind = [this](const QKeySequence& keys, void (ArrangementWindow::*signal)()) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, signal);
    };
    bind(QKeySequence(Qt::Key_F5), &ArrangementWindow::PlayRequested);
    bind(QKeySequence(Qt::Key_Escape), &ArrangementWindow::StopRequested);
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F5), &ArrangementWindow::StopRequested);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Home), &ArrangementWindow::RewindRequested);
}

// The order matters: the view holds a pointer into arrangement_, so it is detached before the
// move-assignment and attached again after it. A listing changes the title, the statistics line,
// the edited-note text and whether the legend's second row shows. The note's visibility is left to
// SetListingEdited.
void ArrangementWindow::ShowArrangement(Arrangement arrangement) {
    // The view keeps a pointer: it lets go of the old arrangement first.
    view_->SetArrangement(nullptr);
    arrangement_ = std::move(arrangement);
    view_->SetArrangement(&arrangement_);
    const QString name = QString::fromStdString(arrangement_.fileName);
    const bool listing = arrangement_.fromListing;
    title_->setText(listing ? tr("Listing opened from a file: %1").arg(name) : name);
    statistics_->setText(listing ? ListingSummary(arrangement_) : StatisticsLine(arrangement_));
    if (listing) {
        editedNote_->setText(
            tr("The listing was edited by hand: the picture shows it as it was opened."));
    } else {
        editedNote_->setText(
            tr("The listing was edited by hand: the picture shows the piece as the conversion made "
               "it."));
    }
    legend_->SetNoteStylesShown(!listing);
    // Brings back the widgets that ShowRefusal hid.
    for (QWidget* w : std::initializer_list<QWidget*>{title_, statistics_, legend_, view_}) {
        w->show();
    }
    refusal_->hide();
    tools_->setEnabled(true);
    setWindowTitle(tr("Arrangement: %1").arg(name));
}

// Only a converted file shows its arrangement. Too large or unreadable, the arrangement passed in
// is dropped and a refusal is shown instead. The byte limit is grouped in the user's locale.
void ArrangementWindow::ShowConversion(const ConversionResult& result, Arrangement arrangement,
                                       const QString& fileName) {
    switch (result.status) {
        case ConversionResult::Status::Converted:
            ShowArrangement(std::move(arrangement));
            return;
        case ConversionResult::Status::TooLarge:
            // The limit grouped as the user's language writes numbers.
            ShowRefusal(fileName, tr("the file is larger than %1 bytes (%2).")
                                      .arg(QLocale().toString(kMaxInputBytes))
                                      .arg(QString::fromStdString(result.sizeLine)));
            return;
        case ConversionResult::Status::NotOpened:
            ShowRefusal(fileName, tr("the file could not be read: %1.")
                                      .arg(QString::fromStdString(result.failureReason)));
            return;
    }
}

// The arrangement is cleared as well, so clicks and LineAtSeconds see no commands. The tools are
// disabled, and without a file name the title stays plain "Arrangement".
void ArrangementWindow::ShowRefusal(const QString& fileName, const QString& reason) {
    view_->SetArrangement(nullptr);
    arrangement_ = Arrangement();
    for (QWidget* w : std::initializer_list<QWidget*>{title_, statistics_, legend_, view_}) {
        w->hide();
    }
    editedNote_->hide();
    refusal_->setText(tr("No picture of %1:\n%2").arg(fileName, reason));
    refusal_->show();
    tools_->setEnabled(false);
    setWindowTitle(fileName.isEmpty() ? tr("Arrangement") : tr("Arrangement: %1").arg(fileName));
}

// The view takes the focus only on the first showing, so its keys work at once. Later showings
// keep whatever focus the user left.
void ArrangementWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        view_->setFocus();
    }
}

// playing_ is kept for the click handler. The view follows the play head only while playing and
// while this window is visible.
void ArrangementWindow::FollowPlayer(int line, bool playing) {
    playing_ = playing;
    view_->SetPlayHead(arrangement_.SecondsAtLine(line), playing && isVisible());
}

double ArrangementWindow::PlayHeadSeconds() const {
    return view_->PlayHeadSeconds();
}

int ArrangementWindow::LineAtSeconds(double seconds) const {
    const std::vector<CommandAt>& commands = arrangement_.commands;
    const auto at = std::lower_bound(commands.begin(), commands.end(), seconds,
                                     [](const CommandAt& c, double s) { return c.seconds < s; });
    if (at == commands.end()) {
        return commands.empty() ? 0 : commands.back().line + 1;
    }
    return at->line;
}

// The note never shows over a refusal, whatever edited says.
void ArrangementWindow::SetListingEdited(bool edited) {
    editedNote_->setVisible(edited && refusal_->isHidden());
}

bool ArrangementWindow::EditedNoteShown() const {
    return !editedNote_->isHidden();
}

// An empty string while no refusal is shown.
QString ArrangementWindow::RefusalShown() const {
    return refusal_->isHidden() ? QString() : refusal_->text();
}

}  // namespace tonvell::app
