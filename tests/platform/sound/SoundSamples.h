#pragma once

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

// The loudest sample of the signed 16-bit stream that SDL's disk audio driver wrote.
inline int peakOf(const QByteArray &raw)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        const qint16 sample = qFromLittleEndian<qint16>(raw.constData() + i);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}
