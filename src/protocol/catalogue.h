#pragma once

#include "protocol/valueconv.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class LocalDatabase;

// One ParamProperty row, every field exactly as read.
struct TParameterRecord
{
    QString Flag;
    QString ParamType;
    QString ParamUnit;
    QString CanSet;
    QString Len;
    QString ParamName;
    // Our own column, empty in catalogues without it: equipment types (two hex digits,
    // each followed by ";") on which the code may be set although CanSet is not "01",
    // for a code that one model reuses for a settable value.
    QString SetTypes;
};

// A value-range hint for some parameter codes on one model (EquipmentType 0: all).
class TParameterHintInfo
{
public:
    QString ParameterCodeStr; // codes each followed by ";", ranges already expanded
    quint8 EquipmentType = 0;
    QString ValueRange;
    QString HintContent;
};

using TParameterHintList = std::vector<TParameterHintInfo>;

// Raised by LoadLocalParameterList; names the table and the 1-based row (0 when the
// table itself could not be read).
class CatalogueError : public std::runtime_error
{
public:
    CatalogueError(const QString &table, int row, const QString &reason);

    QString table() const { return m_table; }
    int row() const { return m_row; }
    QString reason() const { return m_reason; }

private:
    QString m_table;
    int m_row;
    QString m_reason;
};

// One parameter code as one model shows it, worked out once for the decoder.
struct TModelParam
{
    QString ParamCode;  // the catalogue key
    QString Name;       // Catalogue::ParamNameForType for the model; never empty
    int DataType = -1;  // ParamType read as hex (blanks around allowed); -1 when it is not
    bool CanSet = false; // Catalogue::CanSetOnModel for the model
    ValueScale Scale;   // from ParamUnit
};

// The parameters one model names, by code: an immutable snapshot of the catalogue,
// taken by Catalogue::modelParams.
class TModelParams
{
public:
    // The entry of a code exactly as written (case matters, as for the catalogue's
    // keys); nullptr when the code is unknown or has no name for the model.
    const TModelParam *find(QStringView code) const;

    const QString &model() const { return m_model; }
    qsizetype size() const { return qsizetype(m_params.size()); }

private:
    friend class Catalogue;

    QString m_model;
    std::vector<TModelParam> m_params;
    std::array<qint32, 0x1000> m_byCode; // "0" + three upper-case hex digits -> index, -1
    QHash<QString, qint32> m_otherCodes; // every other key
    // The tables this snapshot was built from; sharing them proves it is current.
    QHash<QString, TParameterRecord> m_source;
    QHash<QString, QString> m_scales;
};

// The parameter catalogue read from the local database: what every parameter code is,
// how it is encoded and named per model, plus the display names of commands, response
// flags, device errors, units, scales, models and enumerated values. Read-only between
// loads; every lookup answers a documented default for a missing key.
class Catalogue
{
public:
    // Clears and refills every container from the database, tables in a fixed order.
    // On a bad row (duplicate key in a keyed table, hint type that is not a decimal
    // number 0..255, malformed hint code range) or an unreadable table it throws
    // CatalogueError: the containers filled before keep their content, the table at
    // fault keeps the rows before the bad one, the later ones stay empty.
    void LoadLocalParameterList(LocalDatabase &db);

    QString GetMapCommFlag(const QString &Key) const;  // "" when unknown
    QString GetResponseFlag(const QString &Key) const; // "Other Error" when unknown
    QString GetUnit(const QString &Key) const;         // "" when unknown
    QString GetProportional(const QString &Key) const; // "" when unknown
    QString GetCommError(const QString &Key) const;    // "The other error is not list"

    // Enumeration value whose trimmed label equals s; -1 when none.
    int ParamNameToCode(const QString &Code, const QString &s) const;
    // Label (untrimmed) of an enumeration value; "" when none.
    QString CodeToParamName(const QString &Code, int Key) const;
    // Type number of a model label (trimmed compare); 0 when none.
    int NameToEquipmentType(const QString &Key) const;
    // Trimmed label of a model type number; "" when none.
    QString EquipmentTypeToName(int Key) const;

    // The catalogue record of a parameter code, or nullptr.
    const TParameterRecord *findParam(const QString &ParamCode) const;

    // Whether the parameter may be set on a model (two hex digits, as
    // OperateEquipmentType): CanSet "01", or the model listed in SetTypes.
    static bool CanSetOnModel(const TParameterRecord &record, QStringView EquipmentType);
    // The same for a code; false when the catalogue does not know it.
    bool CanSetOnModel(const QString &ParamCode, QStringView EquipmentType) const;

    // Every parameter the model names, with its name, data type and scale worked out.
    // Built on first use per model and kept until lstParamProperty or
    // lstProportionalNameParam change (any change, including a load); safe to call
    // from several threads while the catalogue itself is left alone.
    std::shared_ptr<const TModelParams> modelParams(const QString &EquipmentType) const;

    // True when NumValue breaks the conditions of the first hint of lstParameterHint
    // that covers ParameterCode on this model; ContentStr then holds its HintContent.
    // Throws ConversionError when a numeric condition meets a value or bound that is
    // not a number.
    static bool AnalysisParameterHint(const TParameterHintList &lstParameterHint,
                                      const QString &ParameterCode, quint8 EquipmentType,
                                      QString &ContentStr, const QString &NumValue);

    // The name of a parameter for one model from a ParamProperty Name column, whose
    // entries read type "*" ... ":" name ";&"; "" when the model has no entry.
    static QString ParamNameForType(QStringView ParamName, QStringView EquipmentType);

    // The part of a label pair after the first "&", trimmed (the whole text trimmed
    // when there is no "&").
    static QString displayPart(const QString &name);

    // Expands every "start-end" code range of a ParameterHint code list (at most 1000
    // codes per range). Returns false when a range bound is not a hex number.
    static bool expandCodeRanges(QString &codes);

    QHash<QString, TParameterRecord> lstParamProperty;
    QHash<QString, QString> lstUnitNameParam;
    QHash<QString, QString> lstProportionalNameParam;
    QHash<QString, QString> lstMapCommFlag;
    QHash<QString, QString> lstResponseFlag;
    QHash<QString, QString> lstCommError;
    QStringList lstEquipmentType;                   // "KeyNum#label", row order
    QHash<QString, QStringList> lstCodeNameParam;   // Code -> "KeyNum#label", row order
    QHash<QString, QString> lstTypeParameterString; // type -> ListStr;000...
    TParameterHintList lstParameterHint1;
    TParameterHintList lstParameterHint2;

private:
    // Copies start empty: a snapshot is rebuilt on demand and the lock is per object.
    class ModelParamsCache
    {
    public:
        ModelParamsCache() = default;
        ModelParamsCache(const ModelParamsCache &) {}
        ModelParamsCache &operator=(const ModelParamsCache &);

        QMutex m_mutex;
        std::vector<std::shared_ptr<const TModelParams>> m_tables; // most recent last
    };

    mutable ModelParamsCache m_modelParams;
};
