#pragma once

#include <QWidget>

namespace fw {

// A window of the system: borderless, at a fixed screen position and client size, optionally kept
// on top of ordinary windows and optionally colour-keyed (pure white see-through and click-through).
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Places the window at screen position (x, y) with the given client size.
    void setBounds(int x, int y, int width, int height);
    void setLeft(int x) { move(x, y()); }
    void setTop(int y) { move(x(), y); }

    void setStayOnTop(bool on);
    bool stayOnTop() const { return m_stayOnTop; }

    // With the colour key on, the window's shape is the set of its non-white pixels, taken from what
    // the window itself renders, so white is both invisible and passes clicks to what lies beneath.
    void setColorKey(bool on);
    bool colorKey() const { return m_colorKey; }

    // Called by child controls whenever what they draw changes, so the colour key follows the content.
    void contentChanged();

    // The create handler, run once by Application::createForm right after construction.
    virtual void FormCreate() {}
    // The close-query handler: returning false keeps the window open.
    virtual bool FormCloseQuery() { return true; }

    // Closing the main form ends the program; a close request to any other form only hides it.
    void setMainForm(bool on) { m_mainForm = on; }
    bool isMainForm() const { return m_mainForm; }

    // Stay-on-top forms drop to the ordinary level while the program is inactive or one of its modal
    // windows is open, and return on top afterwards. True while they are dropped.
    static bool stayOnTopDropped();

    // Pushes pending window-system requests (raise, restack) to the X server now.
    static void flushWindowSystem();

    // Re-evaluates whether stay-on-top forms must drop (inactive program, modal window open).
    static void updateStacking();

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateColorKey();
    void applyStayOnTop(bool onTop);

    bool m_stayOnTop = false;
    bool m_colorKey = false;
    bool m_mainForm = false;
    bool m_renderingKey = false;
    bool m_activationRequested = false;
};

} // namespace fw
