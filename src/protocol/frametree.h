#pragma once

// The layer tree of one device frame as the packet resolver and orvane-decode show it:
// the access, network and application layers with their fields, the CRC and
// serial-number checks. Pure: the caller hands over the frame text and the catalogue.

#include "onepackrecord.h"

#include <QList>
#include <QString>

class Catalogue;

struct TFrameTreeNode
{
    QString Text;
    bool Expanded = false;
    QList<TFrameTreeNode> Children;
};

struct TFrameAnalysis
{
    enum class Outcome {
        NoStartFlag, // the text does not begin with "7E": nothing to show
        Incomplete,  // not hex, too short or cut: the layers go as far as the text allows
        Complete,    // every field read
    };

    Outcome outcome = Outcome::NoStartFlag;
    TOnePackRecord record;
    // Layers that have at least one field, in frame order.
    QList<TFrameTreeNode> layers;
    // Checks, meaningful only for fields that were read.
    bool crcRead = false;
    bool crcOk = false;
    QString receivedCrc; // four digits, high byte first
    bool serialRead = false;
    bool serialOk = false;

    bool complete() const { return outcome == Outcome::Complete; }
};

// Takes an un-escaped frame (hex text, escapes are not undone) apart into its layer
// tree. A node is made only for a field whose digits are all present and hex; each
// layer stops at its first missing field. catalogue names the command and the
// response flag; without one they come out "" and "Other Error".
TFrameAnalysis AnalyseFrameLayers(const QString &frame, const Catalogue *catalogue);

// True when a packet serial number suits the command: 0x8000-0x8FFF for a report
// ("01"), 0-0x7FFF for any other command.
bool SerialIdInRange(qint32 SerialId, const QString &OperateFlag);
