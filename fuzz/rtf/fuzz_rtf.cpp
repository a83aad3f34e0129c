#include "message/DocumentBuilder.h"
#include "message/PlainTextReader.h"
#include "message/RtfReader.h"

#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

// No construct of either format yields more characters than it takes bytes, but for tables: a
// table begun at a nesting level costs two marks per level (its first cell and its end), so a
// short paragraph can open several, and a column added to a table adds a cell to each row; the
// document counts one more for its last paragraph end.
void checkGrowth(const QTextDocument &doc, QByteArrayView input)
{
    constexpr qsizetype tableCells = DocumentBuilder::maxTableRows * DocumentBuilder::maxRowCells;
    if (doc.characterCount() > 3 * input.size() + tableCells + 1)
        abort();
}

void checkCopy(const QTextDocument &doc)
{
    QTextDocument copy;
    DocumentBuilder::copy(doc, copy);
    if (copy.toRawText() != doc.toRawText())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    QTextDocument rich;
    if (RtfReader::read(input, rich) == RtfReader::Error::None) {
        checkGrowth(rich, input);
        checkCopy(rich);
    }

    QTextDocument plain;
    if (PlainTextReader::read(input, plain, 932) == PlainTextReader::Error::None)
        checkGrowth(plain, input);
    return 0;
}
