#pragma once
// One decoded 24-byte device log record, and the parsers of the two containers that
// hold them: the memory dump of the serial units and the "MIL" file of the USB key.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QtGlobal>

class LogRecord
{
public:
    enum Kind {
        None = 0,
        TripSummary = 1,
        TripEntry = 2,
        PitStop = 3,
        OdometerReference = 4,
        RadarAlert = 5,
        TrapolaAlert = 6,
        SpecsAlert = 7,
        LaserAlert = 8,
    };
    static constexpr int RecordSize = 24;

    LogRecord() = default;
    explicit LogRecord(int index) : m_index(index) {}

    // Both return false, leaving the record as it was, unless data holds exactly 24 bytes.
    bool decodeLogDumpRecord(const QByteArray &data, bool utc);
    bool decodeMileageLogRecord(const QByteArray &data);
    // The same from raw bytes; the caller guarantees 24 readable bytes.
    void decodeLogDumpRecord(const uchar *data, bool utc);
    void decodeMileageLogRecord(const uchar *data);

    int kind() const { return m_kind; }
    int index() const { return m_index; }
    bool isUtc() const { return m_isUtc; }
    bool gpsValid() const { return m_gpsValid; }
    QDateTime start() const { return makeDateTime(m_startDate, m_startTime); }
    QDateTime end() const { return makeDateTime(m_endDate, m_endTime); }
    int duration() const;
    quint32 latitude() const { return m_latitude; }
    quint32 longitude() const { return m_longitude; }
    quint8 heading() const { return m_heading; }
    quint16 speed() const { return m_speed; }
    quint32 frequency() const { return m_frequency; }
    double frequencyGHz() const { return m_frequency / 100000.0; }
    quint16 alertCode() const { return m_alertCode; }
    quint8 amplitude() const { return m_amplitude; }
    quint16 auxWord() const { return m_auxWord; }
    int tripType() const { return m_tripType; }
    double odometer() const { return m_odometer; }
    double correctedOdometer() const { return m_correctedOdometer; }
    void setCorrectedOdometer(double value) { m_correctedOdometer = value; }

private:
    // Times are kept as date and time of day and made into a QDateTime only when asked:
    // local-time QDateTime construction is costly, and a log holds many thousand records.
    QDateTime makeDateTime(QDate date, QTime time) const;
    void setEnd(quint16 dateWord, quint16 timeWord);

    int m_kind = None;
    int m_index = 0;
    bool m_isUtc = false;
    bool m_gpsValid = false;
    QDate m_startDate;
    QDate m_endDate;
    QTime m_startTime;
    QTime m_endTime;
    int m_duration = 0;
    bool m_durationFromTimes = false;
    quint32 m_latitude = 0;
    quint32 m_longitude = 0;
    quint8 m_heading = 255;
    quint16 m_speed = 0;
    quint32 m_frequency = 0;
    quint16 m_alertCode = 0xFFFF;
    quint8 m_amplitude = 0;
    quint16 m_auxWord = 0;
    int m_tripType = 0;
    double m_odometer = 0;
    double m_correctedOdometer = 0;
};

// The device's packed date word (years since 2000, month, day) and time word
// (hours, minutes, seconds / 2); an invalid date or time gives a null date-time.
QDateTime deviceDateTime(quint16 dateWord, quint16 timeWord, bool utc);

QList<LogRecord> parseLogDump(const QByteArray &data, bool utc);
QList<LogRecord> parseMileageLogFile(const QByteArray &data);

// The largest log a unit can hold, and so the largest log file worth reading. The LM unit's
// memory dump is the largest: banks 1 to at most 255 (the bank number is one byte), each read
// as one 64 KiB page. A Trelle log ring is six such pages; a "MIL" file holding as many records
// as that dump (255 pages of 2730 records) is 64 + 24 x 696150 bytes, 4016 bytes less.
inline constexpr qint64 kvMaxLogFileSize = qint64(255) * 65536;
