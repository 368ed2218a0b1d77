#pragma once
// Sees every open of a file in a folder of its own, so that a test can show that the program
// read none of them: text from outside names such a file (an <img> in a catalogue, a library,
// a postal-code database) and must not make Qt open it. The folder holds a probe picture.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvtest {

class OpenWatch
{
public:
    // The folder's path holds no blank, so that an unquoted <img src=...> names the probe.
    OpenWatch();
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0 && !m_probe.isEmpty(); }
    QString folder() const { return m_dir.path(); }
    // A small red PNG in the folder, by its absolute path (no "file:" scheme).
    QString probe() const { return m_probe; }
    // An <img> naming the probe, as outside text would carry it.
    QString probeImage() const;
    // Writes another file into the folder; its absolute path, empty when it failed.
    QString addFile(const QString &name, const QByteArray &content);

    // The names of the files of the folder opened since the last call, once per open, in
    // order. To know that every open made so far has been reported, it opens a marker file of
    // its own and reads until that open arrives (at most 10 s; then the list ends with
    // "<marker not seen>").
    QStringList opened();

private:
    QTemporaryDir m_dir;
    QString m_probe;
    QString m_marker;
    int m_fd = -1;
    int m_watch = -1;
    QStringList m_events; // names read but not yet handed out, the marker's among them
};

} // namespace kvtest
