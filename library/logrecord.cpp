/*
 * Decodes 24-byte device records into LogRecord values and walks their two containers:
 * parseLogDump steps through 64 KiB pages, skipping empty slots, and parseMileageLogFile steps
 * through the slots after a 64-byte header. Start and end stay as date and time parts until a
 * QDateTime is asked for.
 */
#include "logrecord.h"


namespace {

// A page holds 2730 records (65520 bytes); its last 16 bytes are never part of a record.
constexpr int DumpPageSize = 65536;
constexpr int MilHeaderSize = 64;
// A type byte of this value marks a slot the device never wrote, and parseLogDump skips it.
constexpr uchar EmptySlot = 0xFF;

inline quint16 u16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 u32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Bits 15-11 are hours, 10-5 minutes and 4-0 seconds halved: (12<<11)|(30<<5)|10 = 25546 gives
// 12:30:20, while an impossible time such as hour 25 gives a null QTime.
QTime timeOfWord(quint16 t)
{
    const int h = (t >> 11) & 31, m = (t >> 5) & 63, s = (t & 31) * 2;
    return QTime::isValid(h, m, s) ? QTime(h, m, s) : QTime();
}

// Bits 15-9 are years after 2000, 8-5 the month and 4-0 the day; a month or day of 0 gives an
// invalid date.
QDate dateOfWord(quint16 d)
{
    return QDate(2000 + (d >> 9), (d >> 5) & 15, d & 31);
}

QDateTime dateTimeOf(QDate date, QTime time, bool utc)
{
    // QDateTime turns an invalid time into midnight; a word that is no time must stay invalid.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return utc ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time);
}

// The four alert types map onto the consecutive kinds RadarAlert to LaserAlert, which the range
// test in decodeLogDumpRecord relies on; unknown types give None.
int kindOfType(int type)
{
    switch (type) {
    case 2: return LogRecord::TripSummary;
    case 6: return LogRecord::TripEntry;
    case 7: return LogRecord::PitStop;
    case 8: return LogRecord::OdometerReference;
    case 3: return LogRecord::RadarAlert;
    case 4: return LogRecord::TrapolaAlert;
    case 5: return LogRecord::SpecsAlert;
    case 9: return LogRecord::LaserAlert;
    default: return LogRecord::None;
    }
}

int tripTypeOfCode(int code) { return (code >= 1 && code <= 3) ? code : 0; }

} // namespace

QDateTime deviceDateTime(quint16 dateWord, quint16 timeWord, bool utc)
{
    return dateTimeOf(dateOfWord(dateWord), timeOfWord(timeWord), utc);
}

// Local trip summaries are measured between the two QDateTimes only now, so a DST change inside
// the trip is counted; every other record returns the stored seconds.
int LogRecord::duration() const
{
    return m_durationFromTimes ? int(start().secsTo(end())) : m_duration;
}

QDateTime LogRecord::makeDateTime(QDate date, QTime time) const
{
    return dateTimeOf(date, time, m_isUtc);
}

// Date and time are kept or cleared together, so end() never joins a valid date to an invalid
// time.
void LogRecord::setEnd(quint16 dateWord, quint16 timeWord)
{
    const QDate date = dateOfWord(dateWord);
    const QTime time = timeOfWord(timeWord);
    const bool valid = date.isValid() && time.isValid();
    m_endDate = valid ? date : QDate();
    m_endTime = valid ? time : QTime();
}

bool LogRecord::decodeLogDumpRecord(const QByteArray &data, bool utc)
{
    if (data.size() != RecordSize)
        return false;
    decodeLogDumpRecord(reinterpret_cast<const uchar *>(data.constData()), utc);
    return true;
}

void LogRecord::decodeLogDumpRecord(const uchar *d, bool utc)
{
    m_isUtc = utc;
    const quint16 startWord = u16(d);
    const quint16 dateWord = u16(d + 2);
    const quint16 timeWord = u16(d + 4);
    m_latitude = u32(d + 6);
    m_longitude = u32(d + 10);
    const int tripCode = d[14];
    m_heading = d[15];
    m_speed = d[16];
    const int type = d[17];
    m_gpsValid = m_latitude != 0 && m_longitude != 0;
    m_duration = 0;
    m_durationFromTimes = false;
    if (m_gpsValid)
        setEnd(dateWord, timeWord);

    m_kind = kindOfType(type);
    if (m_kind == TripSummary) {
        const QTime startTime = timeOfWord(startWord);
        if (m_gpsValid) {
            if (m_endDate.isValid() && startTime.isValid()) {
                // A start time later than the end means the trip crossed midnight: a start of
                // 23:50 and an end of 00:20 put the start a day earlier, which gives 86400 - 84600
                // = 1800 seconds.
                m_startDate = startTime > m_endTime ? m_endDate.addDays(-1) : m_endDate;
                m_startTime = startTime;
                // Local times need the real conversion (a trip may span a DST change),
                // which is costly, so it waits until the duration is asked for.
                if (utc)
                    m_duration = int(m_startDate.daysTo(m_endDate) * 86400
                                     + m_startTime.secsTo(m_endTime));
                else
                    m_durationFromTimes = true;
            } else {
                m_startDate = QDate();
                m_startTime = QTime();
            }
        } else {
            // Without a fix the first word holds the trip's duration.
            m_duration = ((startWord >> 11) & 31) * 3600 + ((startWord >> 5) & 63) * 60
                         + (startWord & 31) * 2;
        }
    }

    if (m_kind >= RadarAlert && m_kind <= LaserAlert) {
        quint16 w = u16(d + 18);
        const quint8 detail = d[20];
        m_amplitude = d[21];
        // Below 128 the detail byte selects a base that is added to the word: w = 150 with detail
        // 0 becomes 24150 and is stored as 2415000, which frequencyGHz shows as 24.15.
        if (detail < 128)
            w = quint16(w + (detail == 0 ? 24000 : 34160));
        m_frequency = quint32(w) * 100;
        m_alertCode = detail;
        m_tripType = 0;
        m_odometer = 0;
    } else {
        m_tripType = tripTypeOfCode(tripCode);
        m_odometer = u32(d + 18);
    }
    m_correctedOdometer = m_odometer;
    m_auxWord = u16(d + 22);
}

bool LogRecord::decodeMileageLogRecord(const QByteArray &data)
{
    if (data.size() != RecordSize)
        return false;
    decodeMileageLogRecord(reinterpret_cast<const uchar *>(data.constData()));
    return true;
}

void LogRecord::decodeMileageLogRecord(const uchar *d)
{
    // Records of the USB file carry UTC times, and their type is a 16-bit word at offset 0 instead
    // of the byte at offset 17.
    m_isUtc = true;
    const int type = u16(d);
    const quint16 dateWord = u16(d + 2);
    const quint16 timeWord = u16(d + 4);
    m_latitude = u32(d + 6);
    m_longitude = u32(d + 10);
    m_gpsValid = m_latitude != 0 && m_longitude != 0;
    if (m_gpsValid)
        setEnd(dateWord, timeWord);

    m_auxWord = 0;
    m_duration = 0;
    m_durationFromTimes = false;
    m_odometer = m_correctedOdometer = 0;
    m_tripType = 0;
    m_speed = 0;
    m_alertCode = 0;
    m_heading = 255;

    quint32 odometerValue = 0;
    m_kind = kindOfType(type);
    switch (type) {
    case 2: {
        odometerValue = u32(d + 14);
        const quint32 seconds = u32(d + 18);
        m_duration = int(seconds);
        m_tripType = tripTypeOfCode(d[22]);
        if (m_gpsValid && m_endDate.isValid()) {
            // The start is the end minus the stored seconds, so it can fall on an earlier day.
            const QDateTime s = end().addSecs(-qint64(seconds));
            m_startDate = s.date();
            m_startTime = s.time();
        }
        break;
    }
    case 6:
        odometerValue = u32(d + 14);
        m_duration = int(u32(d + 18));
        m_heading = d[22];
        m_speed = d[23];
        break;
    case 7:
        odometerValue = u32(d + 14);
        m_auxWord = u16(d + 18);
        break;
    case 8:
        odometerValue = u32(d + 18);
        break;
    case 3:
        m_frequency = u32(d + 14);
        m_amplitude = d[18];
        m_alertCode = d[19];
        m_heading = d[21];
        m_speed = u16(d + 22);
        break;
    case 4:
        m_alertCode = u16(d + 14);
        m_heading = d[21];
        m_speed = u16(d + 22);
        break;
    case 5:
        m_heading = d[21];
        m_speed = u16(d + 22);
        break;
    case 9:
        m_alertCode = u16(d + 14);
        m_amplitude = d[16];
        m_heading = d[21];
        m_speed = u16(d + 22);
        break;
    default:
        break;
    }
    // The odometer is stored in tenths, so 12345 becomes 1234.5; a zero keeps both odometers at 0.
    if (odometerValue != 0)
        m_odometer = m_correctedOdometer = odometerValue / 10.0;
}

QList<LogRecord> parseLogDump(const QByteArray &data, bool utc)
{
    QList<LogRecord> records;
    records.reserve(data.size() / LogRecord::RecordSize);
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    qsizetype page = 0;
    qsizetype p = 0;
    qsizetype o = 0;
    int index = 0;
    // Only whole records are decoded: the walk stops where fewer than 24 bytes remain.
    while (p + LogRecord::RecordSize <= size) {
        // Offset 17 is the type byte, and only written slots get an index, so indices count
        // records, not slots.
        if (bytes[p + 17] != EmptySlot) {
            LogRecord record(index++);
            record.decodeLogDumpRecord(bytes + p, utc);
            records.append(record);
        }
        o += LogRecord::RecordSize;
        // After 2730 records o is 65520 and one more would pass 65536, so the walk jumps to the
        // next page start and skips the 16-byte tail.
        if (o + LogRecord::RecordSize > DumpPageSize) {
            page += DumpPageSize;
            p = page;
            o = 0;
        } else {
            p += LogRecord::RecordSize;
        }
    }
    return records;
}

QList<LogRecord> parseMileageLogFile(const QByteArray &data)
{
    QList<LogRecord> records;
    // Anything that does not start with "MIL" yields no records; after the 64-byte header every
    // whole 24-byte slot is decoded with no empty-slot check, and a trailing partial slot is
    // ignored.
    if (!data.startsWith("MIL"))
        return records;
    records.reserve(qMax<qsizetype>(0, data.size() - MilHeaderSize) / LogRecord::RecordSize);
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    int index = 0;
    for (qsizetype p = MilHeaderSize; p + LogRecord::RecordSize <= data.size();
         p += LogRecord::RecordSize) {
        LogRecord record(index++);
        record.decodeMileageLogRecord(bytes + p);
        records.append(record);
    }
    return records;
}
