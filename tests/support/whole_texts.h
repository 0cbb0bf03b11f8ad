#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <utility>

namespace telmaris::test {

/// Makes `family` the font every window takes, as a desktop whose own font it is does: also for
/// the old windows' "MS Sans Serif", which such a desktop falls back from to its own font.
/// Returns false when the family is not installed.
inline bool use_font_family(const QString& family) {
    QFont::removeSubstitutions(QStringLiteral("MS Sans Serif"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), family);
    QFont font = QApplication::font();
    font.setFamily(family);
    QApplication::setFont(font);
    return QFontInfo(font).family() == family;
}

// A part of a spin box or a combo box, which is judged whole.
inline bool inside_a_compound(const QWidget& window, const QWidget& control) {
    for (const QWidget* up = control.parentWidget(); up != nullptr && up != &window;
         up = up->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(up) != nullptr ||
            qobject_cast<const QComboBox*>(up) != nullptr) {
            return true;
        }
    }
    return false;
}

inline int label_margin(const QWidget& control) {
    const auto& label = static_cast<const QLabel&>(control);
    return label.margin() + label.frameWidth();
}

// Where a control draws: a label or a box the ink of its text, placed from its aligned edge; a
// button, a list or a field all of itself.
inline QRect drawn_rect(const QWidget& control, QSize need) {
    const QRect whole = control.geometry();
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        alignment = label->alignment();
        text = label->text();
    } else if (qobject_cast<const QCheckBox*>(&control) != nullptr ||
               qobject_cast<const QRadioButton*>(&control) != nullptr) {
        text = qobject_cast<const QAbstractButton*>(&control)->text();
    } else {
        return whole;
    }
    need = need.boundedTo(whole.size());
    const QFontMetrics metrics = control.fontMetrics();
    const int left =
        alignment.testFlag(Qt::AlignRight) ? whole.right() + 1 - need.width() : whole.left();
    const int top = alignment.testFlag(Qt::AlignTop)
                        ? whole.top()
                        : whole.top() + (whole.height() - need.height()) / 2;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('<'))) {
        return {left, top, need.width(), need.height()};
    }
    const QRect ink = metrics.tightBoundingRect(text);
    int start = left;
    if (qobject_cast<const QLabel*>(&control) == nullptr) {
        // A box's text begins where its style puts it, past the box's mark.
        QStyleOptionButton option;
        option.initFrom(&control);
        option.text = text;
        const bool check = qobject_cast<const QCheckBox*>(&control) != nullptr;
        start = whole.left() + control.style()
                                   ->subElementRect(check ? QStyle::SE_CheckBoxContents
                                                          : QStyle::SE_RadioButtonContents,
                                                    &option, &control)
                                   .left();
    } else if (alignment.testFlag(Qt::AlignRight)) {
        start = whole.right() + 1 - metrics.horizontalAdvance(text) - label_margin(control);
    }
    return {start + ink.left(), top + metrics.ascent() + ink.top(), ink.width(), ink.height()};
}

/// Why a control does not show its text whole, or overlaps another; empty when every visible
/// label, button, box and field of `window` shows its whole text apart from the others.
/// A field's text is held to the room inside its frame and margins.
inline QString cut_texts(const QWidget& window) {
    QStringList told;
    QList<std::pair<const QWidget*, QRect>> shown;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || inside_a_compound(window, *control)) {
            continue;
        }
        const QFontMetrics metrics = control->fontMetrics();
        const QString name = control->objectName();
        QSize need;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (label->text().isEmpty()) {
                continue;
            }
            if (label->wordWrap()) {
                need = {label->width(), label->heightForWidth(label->width())};
            } else {
                const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
                need = {label->sizeHint().width(), metrics.height() * lines};
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            if (button->text().isEmpty()) {
                continue;
            }
            need = {button->sizeHint().width(), metrics.height()};
        } else if (qobject_cast<const QComboBox*>(control) != nullptr) {
            need = {control->sizeHint().width(), metrics.height()};
        } else if (const auto* field = qobject_cast<const QLineEdit*>(control)) {
            if (field->text().isEmpty()) {
                continue;
            }
            // Two pixels each side stay clear inside a field's frame.
            const QRect inside = field->contentsRect();
            need = {metrics.horizontalAdvance(field->text()) + 4 + field->width() - inside.width(),
                    metrics.height()};
        } else {
            continue;
        }
        if (need.width() > control->width() || need.height() > control->height()) {
            told.append(QStringLiteral("%1 needs %2x%3, has %4x%5")
                            .arg(name)
                            .arg(need.width())
                            .arg(need.height())
                            .arg(control->width())
                            .arg(control->height()));
        }
        if (!control->parentWidget()->rect().contains(control->geometry())) {
            told.append(name + QStringLiteral(" lies outside ") +
                        control->parentWidget()->objectName());
        }
        const QRect drawn = drawn_rect(*control, need);
        for (const auto& [other, other_drawn] : shown) {
            if (other->parentWidget() == control->parentWidget() && other_drawn.intersects(drawn)) {
                told.append(name + QStringLiteral(" overlaps ") + other->objectName());
            }
        }
        shown.append({control, drawn});
    }
    return told.join(QLatin1Char('\n'));
}

} // namespace telmaris::test
