#pragma once
// The progress dialog that the main view shows while a long document operation runs on a worker
// thread (resource 674): a progress control 1581 and the button 1489 "取消". While it is up a
// 100 ms timer of its own reads the progress from its source and calls the tick function, so the
// owner can repaint what shows the same value.
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class CDlgProgressBar : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProgressBar(QWidget* parent = nullptr);

    // The progress in percent (clamped to 0..100); read on every tick.
    void SetProgressSource(std::function<int()> source) { m_source = std::move(source); }
    // The text above the bar (the name of the work's current step), read on every tick; the
    // line is hidden while it is empty.
    void SetTextSource(std::function<QString()> source) { m_text = std::move(source); }
    // Whether the cancel button can be pressed now, read on every tick; always without one.
    void SetCancelableSource(std::function<bool()> source) { m_cancelable = std::move(source); }
    // Runs on every tick after the bar moved.
    void SetTickFunction(std::function<void()> tick) { m_tick = std::move(tick); }
    // Runs when the operator presses the cancel button; the dialog stays up until its owner
    // closes it at the end of the operation.
    void SetCancelFunction(std::function<void()> cancel) { m_cancel = std::move(cancel); }

    int Percent() const;
    // One tick as the timer makes it.
    void Tick();

    static constexpr int kTickMs = 100;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;  // Esc is the cancel button

private:
    QLabel* m_pText = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pCancel = nullptr;
    QTimer* m_pTimer = nullptr;
    std::function<int()> m_source;
    std::function<QString()> m_text;
    std::function<bool()> m_cancelable;
    std::function<void()> m_tick;
    std::function<void()> m_cancel;
};
