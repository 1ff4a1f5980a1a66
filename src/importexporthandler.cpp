#include "importexporthandler.h"

#include "fastjson.h"
#include "filechooser.h"
#include "globalpresetinterface.h"
#include "jsonstorefile.h"
#include "presetinterface.h"
#include "presetvalues.h"
#include "setlist.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScopedValueRollback>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString presetNameKey = QStringLiteral("preset_name");
const QString presetFileExtension = QStringLiteral(".vantelopreset");
const QString oldNameMarker = QStringLiteral(" V1.0 ");
// The MIB number of UTF-8, as QTextCodec names encodings.
constexpr int utf8Mib = 106;

// The path with its links and "." and ".." resolved; a file not there as its folder would hold it.
QString resolvedPath(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists()) {
        return file.canonicalFilePath();
    }
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

// Whether the two paths name one file however each is spelled: through a link of either kind,
// "..", or a file system that ignores the case of names.
bool isSameFile(const QString &one, const QString &other)
{
#ifdef Q_OS_UNIX
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(one).constData(), &first) == 0
        && ::stat(QFile::encodeName(other).constData(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
#endif
    return resolvedPath(one) == resolvedPath(other);
}

// Whether the text begins as the JSON documents read here do: with an object or an array, after
// an optional UTF-8 byte order mark and the blanks JSON allows. A text that does not is no JSON
// file at all, rather than a damaged one.
bool beginsAsJson(const QByteArray &text)
{
    int at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size() && QByteArrayLiteral(" \t\n\r").contains(text.at(at))) {
        ++at;
    }
    return at < text.size() && (text.at(at) == '{' || text.at(at) == '[');
}

// A text editor's "Unicode" is UTF-16 or UTF-32 behind a byte order mark: such a text is read as
// the UTF-8 it holds. Any other text is left as it is.
QByteArray asUtf8(const QByteArray &text)
{
    const QTextCodec *codec = QTextCodec::codecForUtfText(text, nullptr);
    if (!codec || codec->mibEnum() == utf8Mib) {
        return text;
    }
    return codec->toUnicode(text).toUtf8();
}

// Whether the text is UTF-16 or UTF-32 without its byte order mark. JSON text begins with two
// ASCII characters, which those put beside zero bytes: 00 xx 00 xx, xx 00 xx 00, 00 00 00 xx or
// xx 00 00 00. UTF-8 text has no zero byte there.
bool isWideTextWithoutMark(const QByteArray &text)
{
    static const QByteArrayList wideShapes = {"0x0x", "x0x0", "000x", "x000"};
    QByteArray shape;
    for (const char byte : text.left(4)) {
        shape += byte == '\0' ? '0' : 'x';
    }
    return wideShapes.contains(shape);
}

// What the user is told of a text that does not parse as JSON.
QString unparsedProblem(const QByteArray &text, const QJsonParseError &error)
{
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("This file is empty: it holds no preset.");
    }
    if (isWideTextWithoutMark(text)) {
        return QStringLiteral("This file is not UTF-8 text: preset files are UTF-8.");
    }
    if (!beginsAsJson(text)) {
        return QStringLiteral("This file is not a preset file: it is not JSON.");
    }
    return QStringLiteral("This file is damaged: it is not complete JSON (%1).").arg(error.errorString());
}

// Reads a file that holds one JSON object. For anything else it logs, says why in words for the
// user and returns false.
bool readJsonObject(const QString &path, QVariantMap *object, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Cannot read" << path << file.errorString();
        *problem = QStringLiteral("This file cannot be read: %1.").arg(file.errorString());
        return false;
    }
    const QByteArray read = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qDebug() << "Cannot read" << path << file.errorString();
        *problem = QStringLiteral("This file cannot be read: %1.").arg(file.errorString());
        return false;
    }
    const QByteArray text = asUtf8(read);
    if (std::optional<QVariantMap> fast = FastJson::readObject(text)) {
        *object = std::move(*fast);
        return true;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Not a JSON file:" << path << error.errorString();
        *problem = unparsedProblem(text, error);
        return false;
    }
    if (!document.isObject()) {
        qDebug() << "No JSON object in" << path;
        *problem = QStringLiteral("This file is not a preset file: it holds no JSON object.");
        return false;
    }
    *object = document.object().toVariantMap();
    return true;
}

// The entries of a version 1.0 collection that hold a preset, in the order of their member
// names: objects three levels below the top whose "data" member is an object. Whatever is not
// an object on the way holds nothing.
QList<QVariantMap> oldPresetEntries(const QVariantMap &collection)
{
    QList<QVariantMap> entries;
    for (const QVariant &level1 : collection) {
        for (const QVariant &level2 : level1.toMap()) {
            for (const QVariant &level3 : level2.toMap()) {
                const QVariantMap entry = level3.toMap();
                if (entry.value(QStringLiteral("data")).userType() == QMetaType::QVariantMap) {
                    entries.append(entry);
                }
            }
        }
    }
    return entries;
}

// --- Reading a version 1.0 preset ---------------------------------------------------------
// A converted value; none means the key keeps its default.
using Value = std::optional<QVariant>;

bool isSection(const QVariantMap &parent, const QString &name)
{
    return parent.value(name).userType() == QMetaType::QVariantMap;
}

QVariantMap section(const QVariantMap &parent, const QString &name)
{
    return parent.value(name).toMap();
}

// A version 1.0 leaf is an array whose first element is the value. A missing leaf, one that is
// no array, an empty array or a null element gives no value: the key keeps its default rather
// than a null that would reach the device as 0.
Value leaf(const QVariantMap &section, const QString &name)
{
    const QVariant array = section.value(name);
    if (array.userType() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    const QVariant first = array.toList().value(0);
    if (!first.isValid() || first.userType() == QMetaType::Nullptr) {
        return std::nullopt;
    }
    return first;
}

// A name the table lacks gives the empty value (null in the store file).
Value translated(const QHash<QString, QString> &table, const Value &name)
{
    if (!name) {
        return std::nullopt;
    }
    const auto found = table.constFind(name->toString());
    return found == table.constEnd() ? QVariant() : QVariant(*found);
}

const QHash<QString, QString> &sourceNames()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Off"), QStringLiteral("Off")},
        {QStringLiteral("+Velocity"), QStringLiteral("Velocity")},
        {QStringLiteral("-Velocity"), QStringLiteral("Velocity (Inverted)")},
        {QStringLiteral("+Pressure"), QStringLiteral("Pressure")},
        {QStringLiteral("-Pressure"), QStringLiteral("Pressure (Inverted)")},
        {QStringLiteral("+Tilt"), QStringLiteral("Tilt")},
        {QStringLiteral("-Tilt"), QStringLiteral("Tilt (Inverted)")},
        {QStringLiteral("+KeyNum"), QStringLiteral("KeyNum")},
        {QStringLiteral("-KeyNum"), QStringLiteral("KeyNum (Inverted)")},
        {QStringLiteral("+Pedal"), QStringLiteral("Pedal")},
        {QStringLiteral("-Pedal"), QStringLiteral("Pedal (Inverted)")},
    };
    return table;
}

const QHash<QString, QString> &tableNames()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("1 Lin"), QStringLiteral("Linear")},
        {QStringLiteral("2 Sin"), QStringLiteral("Sine")},
        {QStringLiteral("3 Cos"), QStringLiteral("Cosine")},
        {QStringLiteral("4 Exponential"), QStringLiteral("Exponential")},
        {QStringLiteral("5 Logarithmic"), QStringLiteral("Logarithmic")},
        {QStringLiteral("6 DeadZone"), QStringLiteral("DeadZone")},
    };
    return table;
}

// "Enable_Program_Change" switches program changes off with a JSON false or 0.
bool switchedOff(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() == 0;
    default:
        return false;
    }
}

bool isActiveModline(const QVariantMap &modline)
{
    for (const QString &source : {QStringLiteral("Source_A"), QStringLiteral("Source_B")}) {
        const Value name = leaf(modline, source);
        if (name && name->toString() != QLatin1String("Off")) {
            return true;
        }
    }
    return false;
}

// A version 1.0 preset as the conversion reads it, with its modlines in the order of the six
// modline slots: Velocity, Bend, the first two active CC-type modlines, AftTch, PlyAftTch;
// slots left over hold "NULL".
class OldPreset
{
public:
    explicit OldPreset(const QVariantMap &data)
        : data(data)
        , destinations(section(data, QStringLiteral("Destinations::")))
    {
        modlineOrder = QStringList {QStringLiteral("Velocity_Modline::"), QStringLiteral("Bend_Modline::")};
        const QStringList ccTypeModlines = {QStringLiteral("CC1_Modline::"), QStringLiteral("CC2_Modline::"),
            QStringLiteral("Volume_Modline::"), QStringLiteral("Pan_Modline::"), QStringLiteral("XFade_Modline::")};
        int activeCcModlines = 0;
        for (const QString &name : ccTypeModlines) {
            if (activeCcModlines < 2 && isSection(destinations, name) && isActiveModline(section(destinations, name))) {
                modlineOrder.append(name);
                ++activeCcModlines;
            }
        }
        modlineOrder << QStringLiteral("AftTch_Modline::") << QStringLiteral("PlyAftTch_Modline::");
        while (modlineOrder.size() < 6) {
            modlineOrder.append(QStringLiteral("NULL"));
        }
    }

    // The value for one preset key, by the first rule whose key test it passes.
    Value valueFor(const QString &key) const
    {
        if (key.contains(QLatin1String("preset_displayname"))) {
            return leaf(
                section(data, QStringLiteral("Alphanum_Display::")), QStringLiteral("Display_Slot_%1").arg(key.at(19)));
        }
        if (key.contains(QLatin1String("settings_key_safety_mode"))) {
            const Value footMode = leaf(data, QStringLiteral("Foot_Mode"));
            if (!footMode) {
                return std::nullopt;
            }
            return footMode->toString() == QLatin1String("Single Key") ? QStringLiteral("SingleKey")
                                                                       : QStringLiteral("MultiKey");
        }
        if (key.contains(QLatin1String("settings_note_mode"))) {
            return leaf(data, QStringLiteral("Note_Mode"));
        }
        if (key.contains(QLatin1String("key")) && key.contains(QLatin1String("_note"))) {
            return leaf(section(data, QStringLiteral("Key_%1::").arg(key.midRef(3, 2).toInt())),
                QStringLiteral("Note_%1").arg(key.at(10)));
        }
        if (key.contains(QLatin1String("voice_"))) {
            return voiceValue(key);
        }
        if (key.contains(QLatin1String("modline"))) {
            return modlineValue(key);
        }
        return std::nullopt;
    }

private:
    Value voiceValue(const QString &key) const
    {
        const QVariantMap voice = section(data, QStringLiteral("Voice_Settings_%1::").arg(key.at(6).toUpper()));
        if (key.endsWith(QLatin1String("_programchange"))) {
            const Value enabled = leaf(voice, QStringLiteral("Enable_Program_Change"));
            if (enabled && switchedOff(*enabled)) {
                return -1;
            }
            return leaf(voice, QStringLiteral("Program_Change"));
        }
        static const QList<QPair<QString, QString>> leaves = {
            {QStringLiteral("_bank"), QStringLiteral("Bank")},
            {QStringLiteral("_bend_range"), QStringLiteral("Bend_Range")},
            {QStringLiteral("_channel"), QStringLiteral("Channel")},
            {QStringLiteral("_transpose"), QStringLiteral("Transpose")},
        };
        return leafByEnding(voice, key, leaves);
    }

    Value modlineValue(const QString &key) const
    {
        const QString name = modlineOrder.value(key.at(7).digitValue() - 1);
        // An unused slot, or a modline the preset does not hold, keeps every default.
        if (!name.contains(QLatin1String("Modline")) || !isSection(destinations, name)) {
            return std::nullopt;
        }
        const QVariantMap modline = section(destinations, name);
        const bool isDestination = key.endsWith(QLatin1String("_destination"));
        if (!isActiveModline(modline)) {
            return isDestination ? Value(QStringLiteral("Off")) : std::nullopt;
        }
        const QString kind = QString(name).remove(QStringLiteral("_Modline::"));
        if (isDestination) {
            return destinationOf(kind);
        }
        if (key.endsWith(QLatin1String("_cc_number"))) {
            return ccNumberOf(kind);
        }
        if (key.endsWith(QLatin1String("_source_a"))) {
            return translated(sourceNames(), leaf(modline, QStringLiteral("Source_A")));
        }
        if (key.endsWith(QLatin1String("_source_b"))) {
            return translated(sourceNames(), leaf(modline, QStringLiteral("Source_B")));
        }
        if (key.endsWith(QLatin1String("_table"))) {
            return translated(tableNames(), leaf(modline, QStringLiteral("Table")));
        }
        static const QList<QPair<QString, QString>> leaves = {
            {QStringLiteral("_gain"), QStringLiteral("Gain")},
            {QStringLiteral("_offset"), QStringLiteral("Offset")},
            {QStringLiteral("_min"), QStringLiteral("Min")},
            {QStringLiteral("_max"), QStringLiteral("Max")},
        };
        return leafByEnding(modline, key, leaves);
    }

    static Value destinationOf(const QString &kind)
    {
        if (kind == QLatin1String("AftTch")) {
            return QStringLiteral("Channel Pressure");
        }
        for (const char *ccType : {"CC", "Volume", "Pan", "XFade"}) {
            if (kind.contains(QLatin1String(ccType))) {
                return QStringLiteral("CC");
            }
        }
        if (kind == QLatin1String("PlyAftTch")) {
            return QStringLiteral("Poly Aftertouch");
        }
        if (kind == QLatin1String("Velocity")) {
            return QStringLiteral("Note");
        }
        return kind;
    }

    Value ccNumberOf(const QString &kind) const
    {
        if (kind == QLatin1String("CC1")) {
            return leaf(destinations, QStringLiteral("CtlNum1"));
        }
        if (kind == QLatin1String("CC2")) {
            return leaf(destinations, QStringLiteral("CtlNum2"));
        }
        // XFade goes out on the volume controller, like Volume.
        static const QHash<QString, int> fixedNumbers
            = {{QStringLiteral("Volume"), 7}, {QStringLiteral("Pan"), 10}, {QStringLiteral("XFade"), 7}};
        const auto found = fixedNumbers.constFind(kind);
        return found == fixedNumbers.constEnd() ? std::nullopt : Value(*found);
    }

    static Value leafByEnding(
        const QVariantMap &section, const QString &key, const QList<QPair<QString, QString>> &leaves)
    {
        for (const auto &ending : leaves) {
            if (key.endsWith(ending.first)) {
                return leaf(section, ending.second);
            }
        }
        return std::nullopt;
    }

    QVariantMap data;
    QVariantMap destinations;
    QStringList modlineOrder;
};

// A value that is the text "NULL" stands for no value.
bool isNullText(const QVariant &value)
{
    return value.userType() == QMetaType::QString && value.toString() == QLatin1String("NULL");
}

} // namespace

ImportExportHandler::ImportExportHandler(PresetInterface *presetInterface, QWidget *parent)
    : QWidget(parent)
    , presetInterface(presetInterface)
    , fileChooser(std::make_unique<FileChooser>())
{
}

ImportExportHandler::~ImportExportHandler() = default;

void ImportExportHandler::setFileChooser(std::unique_ptr<FileChooser> chooser)
{
    fileChooser = std::move(chooser);
}

void ImportExportHandler::rebuildDefaultPreset()
{
    presetInterface->defaultPresetMap.clear();
    presetInterface->slotConstructDefaultMap();
}

bool ImportExportHandler::holdsPresetValue(const QVariantMap &object)
{
    rebuildDefaultPreset();
    const QVariantMap &defaults = presetInterface->defaultPresetMap;
    return std::any_of(
        object.keyBegin(), object.keyEnd(), [&defaults](const QString &key) { return defaults.contains(key); });
}

void ImportExportHandler::slotExportPreset()
{
    if (!presetInterface->showsPreset()) {
        qDebug() << "No current preset to export";
        return;
    }
    QVariantMap preset = presetInterface->shownPreset();
    const QString path = fileChooser->fileToSave(this, tr("Save Preset"),
        QStringLiteral("./%1").arg(preset.value(presetNameKey).toString()),
        tr("Vantelo Editor Preset Files (*.vantelopreset)"));
    const QString fileName = QFileInfo(path).fileName().remove(presetFileExtension);
    qDebug().noquote() << QStringLiteral("filename: %1").arg(fileName);
    if (path.isEmpty()) {
        return;
    }
    if (const std::optional<QString> kept = keptFileAt(path)) {
        qDebug() << "Export onto the editor's own file refused:" << path;
        Q_EMIT signalNothingExported(path,
            QStringLiteral("This is the editor's own %1. A preset exported here would replace what it holds, "
                           "so nothing was written. Choose another name for the preset file.")
                .arg(*kept));
        return;
    }
    preset.insert(presetNameKey, fileName);
    if (!JsonStoreFile::write(path, preset)) {
        qDebug() << "Preset file could not be written:" << path;
    }
}

std::optional<QString> ImportExportHandler::keptFileAt(const QString &path) const
{
    const QList<QPair<QString, QString>> keptFiles = {
        {presetInterface->jsonPath, QStringLiteral("which holds every preset")},
        {presetInterface->besideStore(Setlist::fileName()), QStringLiteral("which holds the setlist")},
        {presetInterface->besideStore(GlobalPresetInterface::fileName()),
            QStringLiteral("which holds the device settings")},
    };
    for (const auto &kept : keptFiles) {
        if (isSameFile(path, kept.first)) {
            return QStringLiteral("%1, %2").arg(QFileInfo(kept.first).fileName(), kept.second);
        }
    }
    return std::nullopt;
}

void ImportExportHandler::slotImportPreset()
{
    if (presetInterface->ignoresCommandDuringImport("import preset")) {
        return;
    }
    const QString path = fileChooser->existingFileToOpen(
        this, tr("Import Preset"), QStringLiteral("./"), tr("Vantelo Editor Preset Files (*.vantelopreset)"));
    if (path.isEmpty()) {
        qDebug() << "nothing selected";
        return;
    }
    QVariantMap preset;
    QString problem;
    if (!readJsonObject(path, &preset, &problem)) {
        Q_EMIT signalNothingImported(path, problem);
        return;
    }
    if (!holdsPresetValue(preset)) {
        qDebug() << "No preset value in" << path;
        Q_EMIT signalNothingImported(
            path, QStringLiteral("This file holds no preset: it has none of a preset's values."));
        return;
    }
    preset = PresetValues::asShown(presetInterface->withDefaultKeys(preset, PresetInterface::KeyChanges::Quiet),
        presetInterface->defaultPresetMap);
    preset.insert(
        presetNameKey, presetInterface->slotAppendSuffixToNewPresetName(preset.value(presetNameKey).toString()));

    const int newIndex = presetInterface->slotGetNumPresetsInJson();
    if (!presetInterface->appendAndKeep(preset)) {
        return;
    }
    Q_EMIT signalAddOrRemovePreset();
    Q_EMIT signalPresetMenu(newIndex);
}

void ImportExportHandler::slotImportOldPreset()
{
    if (presetInterface->ignoresCommandDuringImport("import all presets from V1.0")) {
        return;
    }
    importingPresetName.clear();
    const QString path
        = fileChooser->anyFileToOpen(presetInterface, tr("Navigate to your Vantelo.json file from Vantelo Editor V1.0"),
            QStringLiteral("./"), tr("Vantelo Editor version 1.0 Preset File (*.json)"));
    if (path.isEmpty()) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        Q_EMIT signalPathNotFound();
        return;
    }
    Q_EMIT signalPathFound();
    // An import that added nothing leaves the shown preset as it was.
    if (const std::optional<int> presetToShow = importOldCollection(path)) {
        Q_EMIT signalPresetMenu(*presetToShow);
    }
    Q_EMIT signalImportingComplete();
}

std::optional<int> ImportExportHandler::importOldCollection(const QString &path)
{
    const QScopedValueRollback<bool> running(presetInterface->importRunning, true);
    // The first preset's progress shows at once.
    sinceEventsProcessed.invalidate();
    QVariantMap collection;
    QString problem;
    if (!readJsonObject(path, &collection, &problem)) {
        Q_EMIT signalNothingImported(path, problem);
        return std::nullopt;
    }
    const QList<QVariantMap> entries = oldPresetEntries(collection);
    if (entries.isEmpty()) {
        qDebug() << "No version 1.0 preset in" << path;
        Q_EMIT signalNothingImported(path, QStringLiteral("This file holds no preset of Vantelo Editor 1.0."));
        return std::nullopt;
    }
    const PresetInterface::StoreState before = presetInterface->storeState();
    std::optional<int> lastAdded;
    // While the import runs, the saved names change only by the presets it adds: they are
    // collected once and extended, instead of read from the whole store for every preset.
    QStringList savedNames = presetInterface->savedPresetNames();
    for (const QVariantMap &entry : entries) {
        if (!importOldEntry(entry, &savedNames)) {
            break;
        }
        Q_EMIT signalAddOrRemovePreset();
        lastAdded = presetInterface->slotGetNumPresetsInJson() - 1;
    }
    // One write for the whole collection: writing the growing store after every preset made a
    // large import take minutes, and the collection file stays as it was, so nothing can be lost.
    if (lastAdded && !presetInterface->keepOrRestore(before)) {
        // The menus showed the presets as they came: they go as the store did, and show the
        // preset shown before.
        Q_EMIT signalAddOrRemovePreset();
        return presetInterface->currentPresetIndex;
    }
    return lastAdded;
}

bool ImportExportHandler::importOldEntry(const QVariantMap &entry, QStringList *savedNames)
{
    oldPresetMap = entry.value(QStringLiteral("data")).toMap();
    importingPresetName = entry.value(QStringLiteral("name")).toList().value(0).toString();
    convertedPresetMap = slotConvertPreset();
    rebuildDefaultPreset();
    convertedPresetMap = PresetValues::asShown(convertedPresetMap, presetInterface->defaultPresetMap);
    // An entry without a usable name is named like a preset made from nothing; blanks at either
    // end would make a name that reads like another.
    const QString trimmedName = importingPresetName.trimmed();
    const QString oldName
        = trimmedName.isEmpty() ? convertedPresetMap.value(presetNameKey).toString() : trimmedName;
    const QString name = oldPresetName(PresetInterface::withoutEmptySlotWord(oldName), *savedNames);
    convertedPresetMap.insert(presetNameKey, name);
    if (!presetInterface->appendPreset(convertedPresetMap)) {
        return false;
    }
    savedNames->append(name);
    return true;
}

QString ImportExportHandler::oldPresetName(const QString &oldName, const QStringList &takenNames)
{
    QString baseName = oldName;
    int count = 0;
    for (const QString &savedName : takenNames) {
        baseName = PresetInterface::strippedNumberedSuffix(baseName, oldNameMarker);
        if (PresetInterface::strippedNumberedSuffix(savedName, oldNameMarker) == baseName) {
            ++count;
        }
    }
    const QString stem = baseName + oldNameMarker;
    const QString name = count == 0 ? oldName : stem + QString::number(count);
    if (!takenNames.contains(name)) {
        return name;
    }
    // A taken name counts on from its own number (or from 0), so the result is always free.
    const int number = name.contains(stem) ? QString(name).remove(stem).toInt() : 0;
    return PresetInterface::nextFreeNumberedName(stem, number, takenNames);
}

void ImportExportHandler::emitImportProgress()
{
    // The name is shown in a rich-text label: escaped, so it shows as typed.
    const QString message = importingPresetName.isEmpty()
        ? QStringLiteral("<center>Importing Presets Please Wait...</center>")
        : QStringLiteral("<center>Importing Preset '%1' Please Wait...</center>")
              .arg(importingPresetName.toHtmlEscaped());
    Q_EMIT signalImportingPresetNum(message);
    // Painting the panel after every preset took a fifth of a large import: the window catches
    // up (paints, input) only when a frame's worth of time has passed since it last did.
    if (!sinceEventsProcessed.isValid() || sinceEventsProcessed.hasExpired(progressFrameMilliseconds)) {
        QCoreApplication::processEvents();
        sinceEventsProcessed.start();
    }
}

QVariantMap ImportExportHandler::slotConvertPreset()
{
    emitImportProgress();
    rebuildDefaultPreset();
    const OldPreset oldPreset(oldPresetMap);
    QVariantMap converted = presetInterface->defaultPresetMap;
    for (auto it = presetInterface->defaultPresetMap.constBegin(); it != presetInterface->defaultPresetMap.constEnd();
         ++it) {
        const Value value = oldPreset.valueFor(it.key());
        if (value && !isNullText(*value)) {
            converted.insert(it.key(), *value);
        }
    }
    presetInterface->defaultPresetMap.clear();
    return slotNormalizePresetMap(converted);
}

QVariantMap ImportExportHandler::slotNormalizePresetMap(QVariantMap normalizeThis)
{
    rebuildDefaultPreset();
    QStringList extraKeys;
    for (auto it = normalizeThis.constBegin(); it != normalizeThis.constEnd(); ++it) {
        if (!presetInterface->defaultPresetMap.contains(it.key())) {
            extraKeys.append(it.key());
        }
    }
    for (const QString &key : qAsConst(extraKeys)) {
        normalizeThis.remove(key);
    }
    return normalizeThis;
}
