/*
 * Shows one of several progress reports in a fixed 420 by 47 header frame. Each identifier keeps
 * its own percentage and message in a list ordered by first report. setMessage makes its
 * identifier the displayed one. setProgress stores a percentage and repaints only for the
 * displayed identifier. Clearing the displayed identifier hands the display to the first remaining
 * entry, or hides the view. The one-argument overloads report under the empty identifier.
 */
#include "shell/mainprogressview.h"

#include <QLabel>
#include <QProgressBar>

MainProgressView::MainProgressView(QWidget *parent)
    : QFrame(parent)
{
    QFont font(QStringLiteral("Korvane LM type"), 13, QFont::Normal, false);
    font.setPixelSize(13);
    font.setLetterSpacing(QFont::PercentageSpacing, 115);

    setVisible(true);
    setFixedSize(420, 47);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("p1"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    // The percentage has its own label beside the bar; drawn inside the thin bar as well it
    // would only cover the chunk.
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(200, 12);
    m_bar->setStyleSheet(QStringLiteral(
        "#p1 {background-color:#7daec6;border:1px solid #113548;border-radius:8px 4px;} "
        "#p1::chunk { background-color:#113548; } "));
    m_bar->move(110, 24);

    m_actionLabel = new QLabel(this);
    // Its text may carry an update's title from the update server.
    m_actionLabel->setTextFormat(Qt::PlainText);
    m_actionLabel->setFont(font);
    m_actionLabel->setObjectName(QStringLiteral("kvActionLabel"));
    m_actionLabel->setStyleSheet(QStringLiteral("#kvActionLabel { color: #113548; }"));
    m_actionLabel->setGeometry(50, 0, 380, m_actionLabel->height());

    m_statusLabel = new QLabel(QStringLiteral("Status:"), this);
    m_statusLabel->setFont(font);
    m_statusLabel->setObjectName(QStringLiteral("kvStatusLabel"));
    m_statusLabel->setStyleSheet(QStringLiteral("#kvStatusLabel { color: #113548; }"));
    m_statusLabel->setGeometry(50, 16, 220, 30);

    m_progressLabel = new QLabel(this);
    m_progressLabel->setFont(font);
    m_progressLabel->setObjectName(QStringLiteral("kvProgressLabel"));
    m_progressLabel->setStyleSheet(QStringLiteral("#kvProgressLabel { color: #113548; }"));
    m_progressLabel->setGeometry(325, 16, 100, 30);
}

// Linear search; identifiers stay unique because entries are appended only when no match exists.
MainProgressView::Entry *MainProgressView::find(const QString &id)
{
    for (Entry &entry : m_entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

const MainProgressView::Entry *MainProgressView::find(const QString &id) const
{
    // The const lookup reuses the non-const one; nothing is changed through it.
    return const_cast<MainProgressView *>(this)->find(id);
}

bool MainProgressView::hasEntry(const QString &id) const
{
    return find(id) != nullptr;
}

int MainProgressView::entryProgress(const QString &id) const
{
    const Entry *entry = find(id);
    // Unknown identifiers read as 0 progress and an empty message.
    return entry ? entry->progress : 0;
}

QString MainProgressView::entryMessage(const QString &id) const
{
    const Entry *entry = find(id);
    return entry ? entry->message : QString();
}

QStringList MainProgressView::identifiers() const
{
    QStringList ids;
    for (const Entry &entry : m_entries)
        ids.append(entry.id);
    return ids;
}

void MainProgressView::showEntry(const Entry &entry)
{
    m_actionLabel->setText(entry.message);
    m_bar->setValue(entry.progress);
    m_progressLabel->setText(QString::number(entry.progress) + QLatin1Char('%'));
}

void MainProgressView::clear(const QString &id)
{
    // Clearing an identifier that is not displayed does nothing: its entry stays stored.
    if (id != m_current)
        return;
    m_entries.removeIf([&id](const Entry &entry) { return entry.id == id; });
    if (!m_entries.isEmpty()) {
        // The earliest-reporting remaining entry takes over. With a, b and c reported in that
        // order and b displayed, clearing b shows a with its stored message and percentage.
        m_current = m_entries.first().id;
        showEntry(m_entries.first());
        return;
    }
    // With no entries left, the bar, percentage and action text are blanked and the view is
    // hidden.
    m_bar->reset();
    m_progressLabel->clear();
    setMessage(QString(), QString());
    hide();
}

void MainProgressView::clear()
{
    clear(QString());
}

void MainProgressView::setProgress(int percent, const QString &id)
{
    Entry *entry = find(id);
    if (!entry) {
        // A first report by progress alone appends the entry with no message and does not make it
        // current.
        m_entries.append(Entry{id, 0, QString()});
        entry = &m_entries.last();
    }
    entry->progress = percent;
    // A job that is not displayed only updates its stored percentage, which is shown once it
    // becomes current.
    if (id != m_current)
        return;
    // Showing here brings the view back after a clear that hid it.
    show();
    m_bar->setValue(percent);
    m_progressLabel->setText(QString::number(percent) + QLatin1Char('%'));
}

void MainProgressView::setProgress(int percent)
{
    setProgress(percent, QString());
}

void MainProgressView::setMessage(const QString &message, const QString &id)
{
    if (Entry *entry = find(id)) {
        // A new message restarts the entry at 0%, but the bar and percentage label keep their old
        // values until the next setProgress for this identifier.
        entry->progress = 0;
        entry->message = message;
    } else {
        m_entries.append(Entry{id, 0, message});
    }
    m_current = id;
    m_actionLabel->setText(message);
}

void MainProgressView::setMessage(const QString &message)
{
    setMessage(message, QString());
}
