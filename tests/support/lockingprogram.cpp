/*
 * A worker thread owns the single SQLite connection and carries out one command at a time. A
 * caller posts the command in m_command under m_mutex and blocks on m_changed until the worker
 * sets it back to None, leaving its outcome in m_result. The connection is made, used and closed
 * only in the worker thread, as a Qt SQL connection must stay in the thread that made it. The
 * destructor sends Quit, which also rolls back a held lock, and then joins the thread.
 */
#include "support/lockingprogram.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>

namespace kvtest {

LockingProgram::LockingProgram(const QString &path)
    : m_path(path)
{
    m_thread = std::thread([this] { serve(); });
}

LockingProgram::~LockingProgram()
{
    run(Command::Quit);
    m_thread.join();
}

bool LockingProgram::take(Lock lock)
{
    return run(Command::Take, lock);
}

void LockingProgram::letGo()
{
    run(Command::LetGo);
}

bool LockingProgram::holds() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_holds;
}

bool LockingProgram::run(Command command, Lock lock)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    // The first wait lets a command another caller posted finish first. The second wait blocks
    // until the worker answers, so the call returns only once the lock is taken or let go.
    m_changed.wait(guard, [this] { return m_command == Command::None; });
    m_command = command;
    m_lock = lock;
    m_changed.notify_all();
    m_changed.wait(guard, [this] { return m_command == Command::None; });
    return m_result;
}

void LockingProgram::serve()
{
    // Each worker needs a connection name of its own; the shared counter keeps the names of
    // instances alive at the same time apart, for example _1 and _2.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("kvtest_lockingprogram_%1").arg(++serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        // Takes the lock or fails at once: the test decides what another program meets.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
        // Steps through every row, so the read is actually carried out and the read transaction
        // holds its shared lock.
        const auto exec = [&db](const QString &statement) {
            QSqlQuery query(db);
            const bool ok = query.exec(statement);
            while (ok && query.next()) {
            }
            return ok;
        };
        for (;;) {
            std::unique_lock<std::mutex> guard(m_mutex);
            m_changed.wait(guard, [this] { return m_command != Command::None; });
            const Command command = m_command;
            bool result = true;
            // A Take while a lock is held changes nothing and reports true.
            if (command == Command::Take && !m_holds) {
                switch (m_lock) {
                case Lock::Read:
                    result = exec(QStringLiteral("BEGIN")) &&
                             exec(QStringLiteral("SELECT count(*) FROM settings"));
                    break;
                case Lock::Write:
                    result = exec(QStringLiteral("BEGIN IMMEDIATE"));
                    break;
                case Lock::Exclusive:
                    result = exec(QStringLiteral("BEGIN EXCLUSIVE"));
                    break;
                case Lock::Open:
                    result = exec(QStringLiteral("SELECT count(*) FROM settings"));
                    break;
                }
                // A failed BEGIN or read leaves no half-open transaction behind.
                if (!result)
                    exec(QStringLiteral("ROLLBACK"));
                m_holds = result;
            } else if ((command == Command::LetGo || command == Command::Quit) && m_holds) {
                exec(QStringLiteral("ROLLBACK"));
                m_holds = false;
            }
            m_result = result;
            m_command = Command::None;
            m_changed.notify_all();
            if (command == Command::Quit)
                break;
        }
        db.close();
    }
    // Called only after the QSqlDatabase handle has gone out of scope; otherwise Qt reports the
    // connection as still in use.
    QSqlDatabase::removeDatabase(name);
}

} // namespace kvtest
