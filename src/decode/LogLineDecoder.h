#pragma once

// orvane-decode's work on one input line: find the frame in it (a bare hex frame, or a
// line of the client's message pane with its time stamp and notes), un-escape it, take
// it apart into its layers and resolve its data objects with the catalogue; then write
// the result as text or as one JSON object.

#include "protocol/frametree.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class Catalogue;

struct DecodedObject
{
    QString Raw;        // the whole object as hex text
    int Length = 0;     // L, counting the length byte and the code
    QString ParamCode;  // four hex digits, error nibble cleared
    bool Known = false; // in the catalogue
    QString Name;
    QString Value;      // as the client shows it ("!" when the device reported an error)
    QString Unit;
    QString ErrorHint;  // the device's error, "" when none
    QString Problem;    // why the value could not be converted, "" when it could
};

struct DecodedLine
{
    enum class Kind {
        Blank,   // nothing on the line
        Event,   // a time-stamped pane line without a frame (skipped)
        NotHex,  // no hex frame on the line
        Frame,
    };

    int lineNumber = 0;
    Kind kind = Kind::Blank;
    QString escaped;    // the frame as found on the line (escaped, as it travels)
    QString frame;      // un-escaped
    QString note;       // text after the frame on the line ("  Check code error", ...)
    TFrameAnalysis analysis;
    QList<DecodedObject> objects;
    QStringList errors; // each makes the line fail

    bool failed() const { return kind == Kind::NotHex || !errors.isEmpty(); }
};

struct DecodeOptions
{
    // The model whose parameter names are used (two hex digits); "" or a model that does
    // not name a code: the first model the catalogue names it for.
    QString EquipmentType;
};

DecodedLine DecodeLogLine(const QString &line, int lineNumber, const Catalogue &catalogue,
                          const DecodeOptions &options = {});

// The layer tree and the objects, indented, ending in a "Result:" line.
QString DecodedLineText(const DecodedLine &decoded);
QJsonObject DecodedLineJson(const DecodedLine &decoded);
// "line N: reason; reason" for standard error.
QString DecodedLineError(const DecodedLine &decoded);
