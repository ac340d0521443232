#pragma once

#include <QImage>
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
    // Places the window at its fixed position of the window set: (x, y) is the position of the
    // window table, moved by the one offset of the whole set. The offset is (0, 0) when the set fits
    // into the screen's available area, otherwise the smallest move that makes it fit; where the set
    // is larger than that area, the main form is kept wholly visible. Positions that code sets
    // relative to another form of the set include the offset already.
    void setFixedBounds(int x, int y, int width, int height);
    void setLeft(int x) { move(x, y()); }
    void setTop(int y) { move(x(), y); }

    void setStayOnTop(bool on);
    bool stayOnTop() const { return m_stayOnTop; }

    // A window that only shows something over another one (a border, a marker) never takes the
    // keyboard: not when it is shown, not from the window manager (its input hint says it takes no
    // input, and it does not take part in the focus protocol), and window switchers leave it out.
    void setTakesKeyboard(bool on);
    bool takesKeyboard() const { return m_takesKeyboard; }

    // With the colour key on, the window's shape is the set of its non-white pixels, taken from what
    // the window itself renders, so white is both invisible and passes clicks to what lies beneath.
    void setColorKey(bool on);
    bool colorKey() const { return m_colorKey; }

    // What the window itself draws in a rectangle of its client area (its children included, windows
    // above it not), one image pixel per window pixel whatever the screen's scale.
    QImage clientPixels(const QRect& rect);

    // Called by child controls whenever what they draw changes, so the colour key follows the content.
    void contentChanged();

    // The create handler, run once by Application::createForm right after construction.
    virtual void FormCreate() {}
    // The close-query handler: returning false keeps the window open.
    virtual bool FormCloseQuery() { return true; }

    // Closing the main form ends the program; a close request to any other form only hides it.
    // The main form is the program's one entry in the taskbar and the window switcher; every other
    // form belongs to it (transient for it, skipped by taskbar and pager).
    void setMainForm(bool on);
    bool isMainForm() const { return m_mainForm; }

    // Stay-on-top forms drop to the ordinary level while the program is inactive or one of its modal
    // windows is open, and return on top afterwards. True while they are dropped.
    static bool stayOnTopDropped();

    // Pushes pending window-system requests (raise, restack) to the X server now.
    static void flushWindowSystem();

    // Re-evaluates whether stay-on-top forms must drop (inactive program, modal window open).
    static void updateStacking();

    void setVisible(bool visible) override;

    // Gives the window the keyboard: activates it now, and without a window manager gives it the
    // X input focus as well. A window that takes no keyboard is left as it is.
    void takeKeyboard();

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRegion keyedRegion(qreal scale);
    void updateColorKey();
    void applyStayOnTop(bool onTop);
    static void restackDropped();
    static void raiseShownAfter(const Form* form);
    void announceToWindowManager(bool mapped);

    bool m_stayOnTop = false;
    bool m_takesKeyboard = true;
    bool m_colorKey = false;
    bool m_mainForm = false;
    bool m_renderingKey = false;
    // Where code last put the window, and how many more times this showing may put it back there
    // when the window system reports it elsewhere.
    QPoint m_placedAt;
    bool m_placed = false;
    int m_replacementsLeft = 0;
    // The native window that was told before mapping that it belongs to the main form.
    WId m_announcedWindow = 0;
};

} // namespace fw
