#pragma once
// The edit line of numeric fields: it refuses keystrokes that cannot belong to a number of the
// configured form (digits, at most one point with at most the allowed decimals, a minus only at
// the front and only when allowed), holds the value as a double with an explicit empty state and
// shows it with a fixed number of decimals. The owner reads GetValue once the line has read its
// own text back on losing the focus (focusLost follows that).
#include <QLineEdit>
#include <QString>

class CNumEdit : public QLineEdit {
    Q_OBJECT
public:
    // The value of an empty line (no number).
    static constexpr double kEmpty = 999999.0;

    explicit CNumEdit(QWidget* parent = nullptr);

    // Stores the three, formats the text, shows it and gives the line the keyboard focus.
    void SetValue(double value, int decimals, bool allowMinus);
    double GetValue() const { return m_dValue; }
    // Stores the value and, when it is not empty, shows it at once.
    void SetNumber(double value);
    QString GetText() const { return m_strText; }
    int GetDecimals() const { return m_nDecimals; }
    bool AllowsMinus() const { return m_bAllowMinus; }
    // Whether losing the focus reads the text back and shows it formatted (on by default). A cell
    // editor of a list turns it off: the list takes the typed text as it stands.
    void SetFormatOnFocusLoss(bool format) { m_bFormatOnFocusLoss = format; }
    // The form of the number without touching the value or the text.
    void SetFormat(int decimals, bool allowMinus) {
        m_nDecimals = decimals;
        m_bAllowMinus = allowMinus;
    }
    // Reads the line's text into the value and shows it formatted, as losing the focus does; an
    // OK button calls it so that a value typed last counts also without a focus change.
    void ReadText();

    // The keystroke filter: whether ch may go into text with the caret (selection start) at
    // caret. Control characters (backspace included) are candidates as digits are.
    static bool AcceptsChar(const QString& text, int caret, QChar ch, int decimals, bool allowMinus);
    // The text of a value: empty for the empty value, else "%.<decimals>f".
    static QString Format(double value, int decimals);
    // The value of a text: empty text gives the empty value, any other its leading number (0 when
    // it has none), as the C runtime reads it.
    static double Parse(const QString& text);

signals:
    // The line has lost the focus and holds its new value.
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    double m_dValue = kEmpty;
    int m_nDecimals = 3;
    bool m_bAllowMinus = true;
    QString m_strText;
    bool m_bFormatOnFocusLoss = true;
};
