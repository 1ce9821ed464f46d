#include "ui/qt/form_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt/dialog_font.h"
#include "ui/qt/fitted_button.h"
#include "ui/screens/screen_picture.h"

namespace ui {

namespace {

using Kind = platform::DialogControl::Kind;

constexpr int kTapHeight = 28;     // the smallest control a finger hits
constexpr int kButtonsPerRow = 3;  // buttons share the 240-pixel width

// An index outside the list falls back to the first button: with three buttons 2 stays 2, while 3
// and -1 become 0.
int DefaultIndex(const platform::DialogRequest& request) {
    const int n = static_cast<int>(request.buttons.size());
    return request.defaultButton > 0 && request.defaultButton < n ? request.defaultButton : 0;
}

// Both directions use Latin-1, so one byte is one character: byte 0xE9 becomes U+00E9 and comes
// back as 0xE9. They must stay a pair, because texts read back from widgets are compared with the
// request's strings.
QString Qs(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
std::string Text(const QString& text) { return text.toLatin1().toStdString(); }

// The label above a field or list: a long one wraps instead of widening the dialog past the screen.
QLabel* Caption(const std::string& text) {
    auto* caption = new QLabel(Qs(text));
    caption->setWordWrap(true);
    return caption;
}

// A read-only text keeps its label above it, as a field does, unless the text already begins with the
// label ("Version: 4.3J" under "Version").
bool ShowsItsLabel(const platform::DialogControl& control) {
    return !control.label.empty() && control.value.rfind(control.label, 0) != 0;
}

// The choice a radio button stands for: its whole text, before it was fitted to the button.
std::string ChoiceOf(const QRadioButton& radio) {
    const auto* fitted = dynamic_cast<const FittedRadioButton*>(&radio);
    return Text(fitted ? fitted->FullText() : radio.text());
}

}  // namespace

FormDialog::FormDialog(const platform::DialogRequest& request, int scale, QWidget* parent)
    : QDialog(parent), request_(request), scale_(std::max(1, scale)) {
    setModal(true);
    setObjectName(Qs(request.name));
    // The dialogs grow with the window: their text is as large, relative to the screen, at every scale.
    setFont(DialogFont(scale_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2 * scale_, 2 * scale_, 2 * scale_, 2 * scale_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    setFixedWidth(kClientWidth * scale_);
    Build();
}

void FormDialog::Build() {
    setWindowTitle(Qs(request_.title.empty() ? request_.name : request_.title));
    widgets_.clear();
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setSpacing(3 * scale_);
    for (const platform::DialogControl& control : request_.controls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
            case Kind::Text:
                widget = TextControl(control, *column);
                break;
            case Kind::Check:
                widget = new FittedCheckBox(Qs(control.label));
                break;
            case Kind::List:
                column->addWidget(Caption(control.label));
                if (!control.columns.empty()) {
                    widget = ReportControl(control);
                } else if (control.multiSelect || control.listBox) {
                    widget = ListBoxControl(control);
                } else {
                    widget = ComboControl(control);
                }
                break;
            case Kind::Radio:
                widget = RadioControl(control);
                break;
            case Kind::Label: {
                if (ShowsItsLabel(control)) column->addWidget(Caption(control.label));
                auto* label = new QLabel;
                label->setWordWrap(true);
                widget = label;
                break;
            }
        }
        widget->setObjectName(Qs(control.label));
        if (control.kind != Kind::Label && control.kind != Kind::Radio) widget->setMinimumHeight(TapHeight());
        ApplyEnabled(control, widget);
        SetValue(control, widget);
        column->addWidget(widget);
        widgets_.push_back(widget);
    }
    column->addStretch(1);
    scroll_->setWidget(content_);  // deletes the previous content

    BuildButtonRow();
    ApplyButtonStates();
    // As tall as the content needs, at most the handheld's screen (the content scrolls beyond it).
    const int wanted = content_->sizeHint().height() + buttonRow_->sizeHint().height() + 12 * scale_;
    resize(kClientWidth * scale_, std::min(wanted, kClientHeight * scale_));
}

int FormDialog::TapHeight() const { return kTapHeight * scale_; }

QWidget* FormDialog::TextControl(const platform::DialogControl& control, QVBoxLayout& column) {
    column.addWidget(Caption(control.label));
    auto* edit = new QLineEdit;
    if (control.maxLength > 0) edit->setMaxLength(control.maxLength);
    if (control.password) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* FormDialog::ReportControl(const platform::DialogControl& control) {
    // A report: one row per choice, its cells separated by tabs; nothing is chosen in it.
    auto* table = new QTreeWidget;
    table->setRootIsDecorated(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setColumnCount(static_cast<int>(control.columns.size()));
    QStringList titles;
    for (const std::string& title : control.columns) titles << Qs(title);
    table->setHeaderLabels(titles);
    // The columns keep the widths given, at every font size: the last one is not stretched to the view.
    table->header()->setStretchLastSection(false);
    for (std::size_t c = 0; c < control.columnWidths.size() && c < control.columns.size(); ++c) {
        table->setColumnWidth(static_cast<int>(c), control.columnWidths[c] * scale_);
    }
    for (const std::string& row : control.choices) {
        QStringList cells;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = row.find('\t', start);
            cells << Qs(row.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        table->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    table->setMinimumHeight(4 * TapHeight());
    return table;
}

QWidget* FormDialog::ListBoxControl(const platform::DialogControl& control) {
    auto* list = new QListWidget;
    list->setSelectionMode(control.multiSelect ? QAbstractItemView::MultiSelection
                                               : QAbstractItemView::SingleSelection);
    for (const std::string& choice : control.choices) list->addItem(Qs(choice));
    list->setMinimumHeight(3 * TapHeight());
    if (control.answersOnChoice) {
        const std::string label = control.label;
        connect(list, &QListWidget::itemClicked, this, [this, label] { Finish(label); });
    }
    return list;
}

QWidget* FormDialog::ComboControl(const platform::DialogControl& control) {
    auto* combo = new QComboBox;
    combo->setEditable(control.editable);
    if (control.editable && control.maxLength > 0) combo->lineEdit()->setMaxLength(control.maxLength);
    for (const std::string& choice : control.choices) combo->addItem(Qs(choice));
    if (control.answersOnChoice) {
        const std::string label = control.label;
        connect(combo, &QComboBox::activated, this, [this, label] { Finish(label); });
    }
    return combo;
}

QWidget* FormDialog::RadioControl(const platform::DialogControl& control) {
    auto* group = new QWidget;
    auto* buttons = new QVBoxLayout(group);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(Caption(control.label));
    auto* exclusive = new QButtonGroup(group);
    for (const std::string& choice : control.choices) {
        auto* radio = new FittedRadioButton(Qs(choice));
        radio->setMinimumHeight(TapHeight());
        exclusive->addButton(radio);
        buttons->addWidget(radio);
        if (control.answersOnChoice) {
            const std::string label = control.label;
            connect(radio, &QRadioButton::clicked, this, [this, label] { Finish(label); });
        }
    }
    return group;
}

void FormDialog::BuildButtonRow() {
    delete buttonRow_;
    buttons_.clear();
    buttonRow_ = new QWidget(this);
    // As tall as its buttons' texts need (a text fitted over lines makes its button taller): the list above
    // gives up the height, never the buttons.
    buttonRow_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(buttonRow_);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const std::string& text : request_.buttons) {
        const std::size_t at = static_cast<std::size_t>(i);
        const bool ownText = at < request_.buttonTexts.size() && !request_.buttonTexts[at].empty();
        auto* button = new FittedPushButton(Qs(ownText ? request_.buttonTexts[at] : text), buttonRow_);
        button->setObjectName(Qs("button:" + text));
        buttons_[text] = button;
        button->setMinimumHeight(TapHeight());
        // The buttons of a row are as tall as its tallest.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        button->setAutoDefault(false);
        button->setDefault(i == DefaultIndex(request_));
        connect(button, &QPushButton::clicked, this, [this, text] { Finish(text); });
        grid->addWidget(button, i / kButtonsPerRow, i % kButtonsPerRow);
        ++i;
    }
    // The buttons share the width equally, whatever their texts.
    for (int column = 0; column < kButtonsPerRow; ++column) grid->setColumnStretch(column, 1);
    layout()->addWidget(buttonRow_);
}

// Compares what Build fixes in the widgets. Value, enabled state, title and disabled buttons are
// left out because Update sets them in place. A new control property that Build reads must be
// added here too, or a change to it would not show.
bool FormDialog::SameLayout(const platform::DialogRequest& request) const {
    // The control counts must be equal before the loop below indexes both lists.
    if (request.buttons != request_.buttons || request.defaultButton != request_.defaultButton ||
        request.controls.size() != request_.controls.size()) {
        return false;
    }
    for (std::size_t i = 0; i < request.controls.size(); ++i) {
        const platform::DialogControl& a = request.controls[i];
        const platform::DialogControl& b = request_.controls[i];
        if (a.label != b.label || a.kind != b.kind || a.choices != b.choices || a.multiSelect != b.multiSelect ||
            a.password != b.password || a.maxLength != b.maxLength || a.editable != b.editable ||
            a.listBox != b.listBox || a.answersOnChoice != b.answersOnChoice || a.columns != b.columns ||
            a.columnWidths != b.columnWidths) {
            return false;
        }
    }
    return request.buttonTexts == request_.buttonTexts;
}

// Looks buttons up by the request's name, not by the caption shown. Names in disabledButtons that
// match no button have no effect.
void FormDialog::ApplyButtonStates() {
    for (const auto& [name, button] : buttons_) {
        const bool disabled = std::find(request_.disabledButtons.begin(), request_.disabledButtons.end(), name) !=
                              request_.disabledButtons.end();
        button->setEnabled(!disabled);
    }
}

// When no label matches, the focus stays where Qt put it.
void FormDialog::ApplyFocus() {
    for (std::size_t i = 0; i < request_.controls.size(); ++i) {
        if (request_.controls[i].label == request_.focus) widgets_[i]->setFocus(Qt::OtherFocusReason);
    }
}

// A button's name is decided by the button alone: a disabled one gives false even if an answering
// control carries the same label.
bool FormDialog::Answers(const std::string& button) const {
    if (std::find(request_.buttons.begin(), request_.buttons.end(), button) != request_.buttons.end()) {
        return std::find(request_.disabledButtons.begin(), request_.disabledButtons.end(), button) ==
               request_.disabledButtons.end();
    }
    for (const platform::DialogControl& control : request_.controls) {
        if (control.answersOnChoice && control.label == button) return true;
    }
    return false;
}

// With buttons "Yes" and "No" and no named closing button this gives "No"; without buttons,
// "Cancel". The result refers into request_ or to the static string, so it must not be kept across
// an Update.
const std::string& FormDialog::CloseButton() const {
    static const std::string kCancel = "Cancel";
    if (!request_.closeButton.empty()) return request_.closeButton;
    return request_.buttons.empty() ? kCancel : request_.buttons.back();
}

void FormDialog::Update(const platform::DialogRequest& request) {
    if (!SameLayout(request)) {
        request_ = request;
        Build();
        return;
    }
    request_ = request;
    setWindowTitle(Qs(request_.title.empty() ? request_.name : request_.title));
    for (std::size_t i = 0; i < request_.controls.size(); ++i) {
        ApplyEnabled(request_.controls[i], widgets_[i]);
        SetValue(request_.controls[i], widgets_[i]);
    }
    ApplyButtonStates();
}

void FormDialog::ApplyEnabled(const platform::DialogControl& control, QWidget* widget) {
    if (control.kind != Kind::Text) {
        widget->setEnabled(control.enabled);
        return;
    }
    // A field shown for reading only stays readable: black text on the dialog's own background, not greyed.
    auto* edit = static_cast<QLineEdit*>(widget);
    edit->setEnabled(true);
    edit->setReadOnly(!control.enabled);
    QPalette colours = edit->palette();
    colours.setBrush(QPalette::Base,
                     control.enabled ? palette().brush(QPalette::Base) : palette().brush(QPalette::Window));
    edit->setPalette(colours);
}

void FormDialog::SetValue(const platform::DialogControl& control, QWidget* widget) {
    switch (control.kind) {
        case Kind::Text:
            static_cast<QLineEdit*>(widget)->setText(Qs(control.value));
            break;
        case Kind::Check:
            static_cast<QCheckBox*>(widget)->setChecked(control.value == "1");
            break;
        case Kind::List:
            if (!control.columns.empty()) break;  // a report shows its rows only
            if (control.multiSelect || control.listBox) {
                auto* list = static_cast<QListWidget*>(widget);
                const std::vector<std::string> chosen = control.multiSelect
                                                            ? platform::DialogControl::SplitChoices(control.value)
                                                            : std::vector<std::string>{control.value};
                list->clearSelection();
                for (int row = 0; row < list->count(); ++row) {
                    const std::string entry = Text(list->item(row)->text());
                    if (std::find(chosen.begin(), chosen.end(), entry) == chosen.end()) continue;
                    list->item(row)->setSelected(true);
                    if (!control.multiSelect) list->setCurrentRow(row);
                }
            } else {
                auto* combo = static_cast<QComboBox*>(widget);
                const int index = combo->findText(Qs(control.value), Qt::MatchExactly);
                if (index >= 0) {
                    combo->setCurrentIndex(index);
                } else if (combo->isEditable()) {
                    combo->setEditText(Qs(control.value));
                } else {
                    combo->setCurrentIndex(-1);
                }
            }
            break;
        case Kind::Radio:
            for (QRadioButton* radio : widget->findChildren<QRadioButton*>()) {
                radio->setChecked(ChoiceOf(*radio) == control.value);
            }
            break;
        case Kind::Label:
            static_cast<QLabel*>(widget)->setText(Qs(control.value));
            break;
    }
}

std::string FormDialog::ValueOf(const platform::DialogControl& control, const QWidget* widget) const {
    switch (control.kind) {
        case Kind::Text:
            return Text(static_cast<const QLineEdit*>(widget)->text());
        case Kind::Check:
            return static_cast<const QCheckBox*>(widget)->isChecked() ? "1" : "0";
        case Kind::List:
            if (!control.columns.empty()) return control.value;
            if (control.multiSelect || control.listBox) {
                const auto* list = static_cast<const QListWidget*>(widget);
                std::vector<std::string> chosen;
                for (int row = 0; row < list->count(); ++row) {
                    if (list->item(row)->isSelected()) chosen.push_back(Text(list->item(row)->text()));
                }
                if (!control.multiSelect) return chosen.empty() ? std::string() : chosen.front();
                return platform::DialogControl::JoinChoices(chosen);
            }
            return Text(static_cast<const QComboBox*>(widget)->currentText());
        case Kind::Radio:
            for (const QRadioButton* radio : widget->findChildren<QRadioButton*>()) {
                if (radio->isChecked()) return ChoiceOf(*radio);
            }
            return {};
        case Kind::Label:
            return control.value;
    }
    return {};
}

platform::DialogResult FormDialog::Run() {
    pressed_.clear();
    buttonRow_->setEnabled(true);
    content_->setEnabled(true);
    if (!isVisible()) show();
    raise();
    activateWindow();
    ApplyFocus();
    QEventLoop loop;
    loop_ = &loop;
    QTimer refresher;
    if (request_.refresh) {
        QObject::connect(&refresher, &QTimer::timeout, this, [this] { Refresh(); });
        refresher.start(kRefreshMs);
    }
    loop.exec();
    refresher.stop();
    loop_ = nullptr;
    // Until the logic shows it again or the command ends, the window waits without taking input.
    buttonRow_->setEnabled(false);
    content_->setEnabled(false);

    platform::DialogResult result;
    result.button = pressed_;
    result.controls = request_.controls;
    for (std::size_t i = 0; i < result.controls.size(); ++i) {
        result.controls[i].value = ValueOf(result.controls[i], widgets_[i]);
    }
    return result;
}

void FormDialog::Refresh() {
    if (!loop_ || !request_.refresh) return;
    platform::DialogRequest next = request_;
    if (!request_.refresh(next)) return;
    // What the person has chosen in a list stays chosen where it is still listed.
    for (std::size_t i = 0; i < next.controls.size() && i < request_.controls.size(); ++i) {
        platform::DialogControl& control = next.controls[i];
        if (control.kind != platform::DialogControl::Kind::List || control.label != request_.controls[i].label) {
            continue;
        }
        const std::string current = ValueOf(request_.controls[i], widgets_[i]);
        if (control.editable) {
            control.value = current;  // a typed text is the person's, listed or not
            continue;
        }
        std::vector<std::string> kept;
        for (const std::string& chosen : platform::DialogControl::SplitChoices(current)) {
            if (std::find(control.choices.begin(), control.choices.end(), chosen) != control.choices.end()) {
                kept.push_back(chosen);
            }
        }
        control.value = platform::DialogControl::JoinChoices(kept);
    }
    Update(next);
}

// Does nothing outside Run. quit only asks the loop to end; Run reads the values after that, so a
// choice that answers the dialog is already part of the result.
void FormDialog::Finish(const std::string& button) {
    if (!loop_) return;
    pressed_ = button;
    loop_->quit();
}

// The base class's reject is not called, so neither Escape nor the close button hides the window;
// that is left to Close.
void FormDialog::reject() {
    // Closing the window answers with the closing button: the one the dialog names, else the last one, by
    // the dialogs' convention.
    if (loop_) Finish(CloseButton());
}

// The answer is recorded before the window is hidden. A waiting Run returns only once control is
// back in its loop, and reads its values from the hidden widgets.
void FormDialog::Close() {
    if (loop_) Finish(CloseButton());
    hide();
}

// Checks the value first, so a refused one leaves the widget as it was. The first control with the
// label decides. Filling doesn't answer the dialog, even where a user's choice would; that takes a
// Press with the control's label.
bool FormDialog::Fill(const std::string& label, const std::string& value) {
    for (std::size_t i = 0; i < request_.controls.size(); ++i) {
        platform::DialogControl& control = request_.controls[i];
        if (control.label != label) continue;
        if (control.kind == Kind::Check && value != "0" && value != "1") return false;
        if (control.kind == Kind::Label) return false;
        if (control.kind == Kind::Radio &&
            std::find(control.choices.begin(), control.choices.end(), value) == control.choices.end()) {
            return false;
        }
        if (control.kind == Kind::List && !control.columns.empty()) return false;  // a report takes no value
        // An empty value clears the selection; the check of choices below would refuse it.
        if (control.kind == Kind::List && control.listBox && !control.multiSelect && value.empty()) {
            // nothing chosen
        } else if (control.kind == Kind::List && !control.editable) {
            for (const std::string& entry :
                 control.multiSelect ? platform::DialogControl::SplitChoices(value) : std::vector<std::string>{value}) {
                if (std::find(control.choices.begin(), control.choices.end(), entry) == control.choices.end()) {
                    return false;
                }
            }
        }
        // Works on a copy, so request_ keeps the value it was given; Run picks up the new one from
        // the widget.
        platform::DialogControl filled = control;
        filled.value = value;
        SetValue(filled, widgets_[i]);
        return true;
    }
    return false;
}

// Takes the same way as a real click, once Answers has ruled out unknown names and disabled
// buttons.
bool FormDialog::Press(const std::string& button) {
    if (!Answers(button)) return false;
    Finish(button);
    return true;
}

}  // namespace ui
