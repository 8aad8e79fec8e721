/*
 * Keeps the state of one turn: its task and attachments, the activity reported while it runs, the
 * time it took and its form in the history document. New activity enters through record, which
 * bounds the stored text and count and keeps a running total of the length. The stopwatch adds up
 * separate spans on top of the seconds restored from history. toHistory writes the turn as JSON,
 * and fromHistory checks such an object, builds a finished turn from it and replays the activity
 * through record, so restored turns obey the same limits.
 */
#include "features/dev_agent/page/development_turn.h"

#include "core/format_exception.h"
#include "features/dev_agent/page/development_image_previews.h"

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

QStringList namesOf(const QList<DevelopmentAttachment> &attachments)
{
    QStringList names;
    names.reserve(attachments.size());
    for (const DevelopmentAttachment &attachment : attachments)
        names.append(attachment.name);
    return names;
}

// Never returns, which lets the callers use the checked value straight after the call.
[[noreturn]] void refuse(const char *what)
{
    throw FormatException(u"Unreadable AI development history: "_s + QLatin1StringView(what));
}

// Checks presence only; the type is for the caller to check. The result refers into the object,
// which must outlive it.
const Json &required(const Json &object, const char *key)
{
    const Json *value = JsonRead::find(object, key);
    if (!value)
        refuse(key);
    return *value;
}

QString requiredString(const Json &object, const char *key)
{
    const Json &value = required(object, key);
    if (!value.is_string())
        refuse(key);
    return value.get<QString>();
}

// Absent or null is none; any other type than text is refused.
std::optional<QString> optionalString(const Json &object, const char *key)
{
    const Json *value = JsonRead::find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        refuse(key);
    return value->get<QString>();
}

// Lenient on purpose of its result: a missing field or another type reads as false and does not
// refuse the document.
bool exactlyTrue(const Json &object, const char *key)
{
    const Json *value = JsonRead::find(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// One bad field, an unknown kind included, throws and so refuses the whole turn that holds the
// activity.
DevelopmentActivity activityFromHistory(const Json &object)
{
    if (!object.is_object())
        refuse("activity");
    const Json &order = required(object, "order");
    if (!order.is_number_integer())
        refuse("order");
    const std::optional<DevelopmentActivityKind> kind =
        developmentActivityKindFromName(requiredString(object, "kind"));
    if (!kind)
        refuse("kind");
    DevelopmentActivity activity;
    activity.order = order.get<qint64>();
    activity.kind = *kind;
    activity.title = requiredString(object, "title");
    activity.details = optionalString(object, "details").value_or(QString());
    // This field may be absent, which keeps the struct's default, but a value that is not a
    // boolean is refused.
    if (const Json *failed = JsonRead::find(object, "failed")) {
        if (!failed->is_boolean())
            refuse("failed");
        activity.failed = failed->get<bool>();
    }
    return activity;
}

// Unlike the other decoders this one drops what it cannot use, so a damaged preview does not cost
// the turn. With a count of 2 the keys "0" and "1" are kept, while "2", "-1" and "x" are skipped.
std::optional<DevelopmentTurn::Previews> previewsFromHistory(const Json &object, qsizetype count)
{
    const Json *stored = JsonRead::find(object, "imagePreviews");
    if (!stored || !stored->is_object())
        return std::nullopt;
    DevelopmentTurn::Previews previews;
    for (auto entry = stored->begin(); entry != stored->end(); ++entry) {
        bool isNumber = false;
        const int index = QString::fromStdString(entry.key()).toInt(&isNumber);
        if (!isNumber || index < 0 || index >= count || !entry.value().is_string())
            continue;
        const std::string &text = entry.value().get_ref<const std::string &>();
        // With the abort option damaged Base64 gives a failed result instead of partly decoded
        // bytes.
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            previews.insert(index, *decoded);
    }
    if (previews.isEmpty())
        return std::nullopt;
    return previews;
}

} // namespace

// Delegates with an empty Restored, so the names and previews are taken from the attachments
// themselves. Image files are read during construction.
DevelopmentTurn::DevelopmentTurn(QString task,
                                 QList<DevelopmentAttachment> attachments,
                                 DevelopmentAccess access,
                                 std::optional<QString> model,
                                 std::optional<QString> orgId,
                                 AppClock &clock)
    : DevelopmentTurn(std::move(task),
                      std::move(attachments),
                      access,
                      std::move(model),
                      std::move(orgId),
                      clock,
                      Restored())
{}

DevelopmentTurn::DevelopmentTurn(QString task,
                                 QList<DevelopmentAttachment> attachments,
                                 DevelopmentAccess access,
                                 std::optional<QString> model,
                                 std::optional<QString> orgId,
                                 AppClock &clock,
                                 Restored restored)
    : task(std::move(task))
    , combinedTask(std::move(restored.combinedTask))
    , attachments(std::move(attachments))
    , model(std::move(model))
    , access(access)
    , orgId(std::move(orgId))
    , restoredSeconds(restored.restoredSeconds)
    , m_clock(&clock)
{
    // The parameter of the same name has been moved from by now, hence this->attachments here and
    // below.
    attachmentNames = restored.attachmentNames ? *std::move(restored.attachmentNames)
                                               : namesOf(this->attachments);
    // Stored previews win over fresh ones. Without any image attachment nothing is captured and
    // the member is left alone.
    if (restored.imagePreviews) {
        imagePreviews = std::move(restored.imagePreviews);
    } else if (std::any_of(this->attachments.cbegin(),
                           this->attachments.cend(),
                           [](const DevelopmentAttachment &attachment) {
                               return attachment.kind == DevelopmentAttachmentKind::image;
                           })) {
        imagePreviews = captureDevelopmentImagePreviews(this->attachments);
    }
}

// The measure behind m_activityLength, in UTF-16 units. Adding and removing must both use it, or
// the total drifts from what is stored.
qsizetype DevelopmentTurn::lengthOf(const DevelopmentActivity &activity)
{
    return activity.title.size() + activity.details.size();
}

// Stores a trimmed copy under its order; a later activity with the same order replaces the earlier
// one. On return m_activityLength equals the summed lengths of the entries kept.
void DevelopmentTurn::record(const DevelopmentActivity &activity)
{
    DevelopmentActivity stored = activity;
    // A title keeps its start and details keep their end. Trimming a trimmed text again gives the
    // same text, so replaying history does not shorten it further.
    if (stored.title.size() > kTitleLimit) {
        stored.title = stored.title.left(kTitleLimit) + u"…"_s;
        activityTrimmed = true;
    }
    if (stored.details.size() > kDetailsLimit) {
        stored.details = u"…\n"_s + stored.details.right(kDetailsLimit);
        activityTrimmed = true;
    }
    const auto existing = m_activities.find(stored.order);
    if (existing != m_activities.end()) {
        // The old length has to go before the entry is overwritten, and the new one has to be
        // added before stored is moved from. Replacing 100 units by 140 in a total of 500 gives
        // 400, then 540.
        m_activityLength -= lengthOf(*existing);
        m_activityLength += lengthOf(stored);
        *existing = std::move(stored);
    } else {
        m_activityLength += lengthOf(stored);
        m_activities.insert(stored.order, std::move(stored));
    }
    // Drops entries from the lowest order up until both limits hold; that can be the entry just
    // added when its order is the lowest.
    while (m_activityLength > kActivityTextLimit || m_activities.size() > kActivityCountLimit) {
        m_activityLength -= lengthOf(m_activities.first());
        m_activities.erase(m_activities.begin());
        activityTrimmed = true;
    }
}

void DevelopmentTurn::startStopwatch()
{
    // A second start while running is ignored, so the time since the first start is not lost.
    if (!m_startedAt)
        m_startedAt = m_clock->monotonicNow();
}

void DevelopmentTurn::stopStopwatch()
{
    if (!m_startedAt)
        return;
    // Adds this span to the earlier ones, so a turn can be stopped and started again.
    m_ran += m_clock->monotonicNow() - *m_startedAt;
    m_startedAt.reset();
}

qint64 DevelopmentTurn::elapsedSeconds() const
{
    AppClock::TimePoint::duration ran = m_ran;
    if (m_startedAt)
        ran += m_clock->monotonicNow() - *m_startedAt;
    // Rounded down once, after the spans are summed: runs of 1.6 and 1.7 seconds count as 3, where
    // rounding each would give 2.
    return restoredSeconds + std::chrono::duration_cast<std::chrono::seconds>(ran).count();
}

// Can be called while the turn runs: the seconds then include the open span and "finished" is
// false. Access, model, organisation and the attachments' contents are not written, only the
// attachment names.
Json DevelopmentTurn::toHistory() const
{
    Json object = Json::object();
    object["task"] = task;
    if (combinedTask)
        object["combinedTask"] = *combinedTask;
    Json names = Json::array();
    for (const QString &name : attachmentNames)
        names.push_back(name);
    object["attachments"] = std::move(names);
    object["reply"] = reply;
    object["gatewayModel"] = gatewayModel ? Json(*gatewayModel) : Json(nullptr);
    object["seconds"] = elapsedSeconds();
    object["finished"] = done && !interrupted;
    // Written only when set; fromHistory reads the missing field as false.
    if (steered)
        object["steered"] = true;
    object["activityTrimmed"] = activityTrimmed;
    Json activity = Json::array();
    for (const DevelopmentActivity &entry : m_activities) {
        // Each inner pair starts with a string, so the braces build a JSON object and not an
        // array.
        activity.push_back({{"order", entry.order},
                            {"kind", developmentActivityKindName(entry.kind)},
                            {"title", entry.title},
                            {"details", entry.details},
                            {"failed", entry.failed}});
    }
    object["activity"] = std::move(activity);
    if (imagePreviews && !imagePreviews->isEmpty()) {
        Json previews = Json::object();
        // JSON keys are text, so the attachment index is written in decimal, and the binary image
        // as Base64.
        for (auto preview = imagePreviews->cbegin(); preview != imagePreviews->cend(); ++preview)
            previews[std::to_string(preview.key())] = preview.value().toBase64().toStdString();
        object["imagePreviews"] = std::move(previews);
    }
    return object;
}

// Required fields are checked before the turn is built, and a wrong one throws FormatException.
// Activity entries are checked during the replay, where a throw discards the half-filled turn.
std::shared_ptr<DevelopmentTurn> DevelopmentTurn::fromHistory(const Json &object, AppClock &clock)
{
    if (!object.is_object())
        refuse("turn");
    const QString task = requiredString(object, "task");
    const Json &names = required(object, "attachments");
    if (!names.is_array())
        refuse("attachments");
    QStringList attachmentNames;
    for (const Json &name : names) {
        if (!name.is_string())
            refuse("attachments");
        attachmentNames.append(name.get<QString>());
    }
    const QString reply = requiredString(object, "reply");
    const std::optional<QString> gatewayModel = optionalString(object, "gatewayModel");
    const Json &seconds = required(object, "seconds");
    if (!seconds.is_number_integer())
        refuse("seconds");
    const Json &activity = required(object, "activity");
    if (!activity.is_array())
        refuse("activity");

    // The number of names is the upper bound for preview indexes, so a preview cannot point past
    // the attachments.
    Restored restored{.attachmentNames = attachmentNames,
                      .combinedTask = optionalString(object, "combinedTask"),
                      .imagePreviews = previewsFromHistory(object, attachmentNames.size()),
                      .restoredSeconds = seconds.get<qint64>()};
    // The attachment list is empty, so the constructor captures no previews and the names come
    // from Restored. Access is a fixed value here because history does not hold it.
    auto turn = std::make_shared<DevelopmentTurn>(task,
                                                  QList<DevelopmentAttachment>(),
                                                  DevelopmentAccess::workspaceWrite,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  clock,
                                                  std::move(restored));
    turn->reply = reply;
    turn->gatewayModel = gatewayModel;
    turn->done = true;
    // A turn saved while running, or without a proper "finished" field, comes back as interrupted.
    turn->interrupted = !exactlyTrue(object, "finished");
    turn->steered = exactlyTrue(object, "steered");
    // Set before the replay, because record may turn it on; assigning it afterwards could wipe
    // that out.
    turn->activityTrimmed = exactlyTrue(object, "activityTrimmed");
    for (const Json &entry : activity)
        turn->record(activityFromHistory(entry));
    return turn;
}
