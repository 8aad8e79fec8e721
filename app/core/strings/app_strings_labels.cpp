#include "core/strings/app_strings.h"
#include "core/strings/code_label.h"

namespace {

using Label = CodeLabel;

// Run progress. Activities before and after the progress-phase rule, then statuses; each
// table is checked in order and the first match wins.
// clang-format off
constexpr Label kEarlyRunActivities[] = {
    {u"approval_required", u"Approval required", u"需要批准"},
    {u"workspace_finalization_recovery", u"Recovering file delivery…", u"正在恢复文件交付…"},
    {u"compressing", u"Organizing context…", u"正在整理上下文…"},
    {u"backpressure", u"Waiting for available capacity…", u"正在等待可用容量…"},
};
constexpr Label kRunOperations[] = {
    {u"publish", u"Publishing deliverables…", u"正在发布交付文件…"},
    {u"write", u"Updating files…", u"正在修改文件…"},
    {u"web_search", u"Searching the web…", u"正在搜索网页…"},
    {u"source_read", u"Reading selected sources…", u"正在阅读选中的来源…"},
    {u"workspace_read", u"Reading files…", u"正在读取文件…"},
    {u"workspace_update", u"Processing files…", u"正在处理文件…"},
    {u"tool_use", u"Using tools…", u"正在使用工具…"},
};
constexpr Label kLateRunActivities[] = {
    {u"warming", u"Preparing…", u"正在准备…"},
    {u"streaming", u"Generating a response…", u"正在生成回复…"},
};
constexpr Label kRunStatuses[] = {
    {u"queued", u"Waiting to start…", u"正在等待开始…"},
};
// The one fallback that ends in three full stops rather than "…".
constexpr Label kRunThinking = {{}, u"Thinking...", u"正在思考中..."};

struct ImageScenario
{
    QStringView code;
    Label title;
    Label description;
    Label promptHint;
};

constexpr ImageScenario kImageScenarios[] = {
    {u"text_to_image",
     {{}, u"Text to Image", u"文生图"},
     {{}, u"Create images from a prompt, with optional visual references.", u"根据文字提示生成图片，也可加入参考图。"},
     {{}, u"Describe the image you want to generate...", u"描述你想生成的图片..."}},
    {u"product_reshoot",
     {{}, u"Product Reshoot", u"产品重拍"},
     {{}, u"Place a product or reference image into a new commercial scene.", u"把产品或参考图放入新的商业场景。"},
     {{}, u"Add setting, lighting, surface, camera, or brand directions...", u"补充场景、灯光、台面、镜头角度或品牌氛围..."}},
    {u"expand_image",
     {{}, u"Expand Image", u"扩展图片"},
     {{}, u"Extend an image into a new aspect ratio while preserving its subject.", u"在保留主体的同时扩展到新的画幅。"},
     {{}, u"Describe what should appear in the expanded area...", u"描述扩展区域应出现的内容..."}},
    {u"vary_image",
     {{}, u"Vary Image", u"图片变体"},
     {{}, u"Change selected elements while keeping the source recognizable.", u"保持源图可识别，并修改指定元素。"},
     {{}, u"Describe any additional background, color, pose, camera, or style changes...", u"描述还需要修改的背景、色彩、姿态、镜头或风格..."}},
    {u"icon_maker",
     {{}, u"ICON Maker", u"图标生成器"},
     {{}, u"Create brand marks, app icons, UI icons, and illustrations.", u"创建品牌标志、应用图标、功能图标和配图。"},
     {{}, u"Describe the icon or illustration...", u"描述要创建的图标或配图..."}},
    {u"brand_merch",
     {{}, u"Brand Merchandise", u"品牌周边"},
     {{}, u"Turn a logo and brand system into merchandise concepts.", u"把 Logo 和品牌体系转化为周边产品概念。"},
     {{}, u"Optional campaign, audience, layout, or material directions...", u"可选：补充活动主题、受众、版式或材质偏好..."}},
    {u"virtual_styling",
     {{}, u"Versatile Styling", u"电商出图"},
     {{}, u"Turn product photos into polished on-model commerce images.", u"把商品照片生成精致的电商模特展示图。"},
     {{}, u"Optional pose, mood, styling, or composition directions...", u"可选：补充姿势、氛围、造型或构图..."}},
};

constexpr Label kStylingAssessments[] = {
    {u"checking", u"Checking the model reference…", u"正在验证模特参考图…"},
    {u"supported_adult", u"Adult model reference verified", u"已通过成年模特验证"},
    {u"unsupported", u"This image cannot be used as a model reference", u"该图片不支持用作模特参考图"},
    {u"unable_to_verify", u"Unable to verify an adult model. Choose another image.", u"无法验证为成年模特，请更换图片"},
};

// Text-overlay options: the last row of each table is the label of every other key.
constexpr Label kOverlayAnimations[] = {
    {u"none", u"None", u"无"},
    {u"pop", u"Pop", u"弹出"},
    {{}, u"Fade", u"淡入"},
};
constexpr Label kOverlayAligns[] = {
    {u"left", u"Left", u"左对齐"},
    {u"right", u"Right", u"右对齐"},
    {{}, u"Center", u"居中"},
};
constexpr Label kOverlayPositions[] = {
    {u"center", u"Center", u"居中"},
    {u"bottom", u"Bottom (subtitle conflict)", u"底部（会与字幕冲突）"},
    {{}, u"Top", u"顶部"},
};
constexpr Label kOverlayFonts[] = {
    {u"serif", u"Serif", u"衬线体"},
    {u"mono", u"Monospace", u"等宽体"},
    {{}, u"Sans serif", u"无衬线体"},
};
constexpr Label kOverlayPresets[] = {
    {u"clean", u"Clean", u"纯文字"},
    {u"banner", u"Banner", u"横幅"},
    {u"badge", u"Badge", u"标签"},
    {{}, u"End card", u"收尾卡"},
};

// A table of one language only; the other language shows the code itself.
struct SingleLabel
{
    QStringView code;
    QStringView text;
};

// Chinese only: in English a coupon status is shown as its code.
constexpr SingleLabel kChineseCouponStatuses[] = {
    {u"claimed", u"已领取"},
    {u"pending", u"待生效"},
    {u"used", u"已使用"},
    {u"expired", u"已过期"},
    {u"rejected", u"已拒绝"},
    {u"applied", u"已抵扣"},
    {u"partially_refunded", u"部分退款"},
    {u"refunded", u"已退款"},
    {u"disputed", u"争议中"},
    {u"reversed", u"已撤销"},
};

constexpr Label kCouponPaymentKinds[] = {
    {u"subscription_initial", u"Initial subscription", u"首次订阅"},
    {u"subscription_renewal", u"Subscription renewal", u"订阅续费"},
    {u"manual_plan_purchase", u"Manual plan purchase", u"手动购买套餐"},
    {u"credit_topup", u"Credit top-up", u"额度充值"},
};

// In English a usage category is shown as its code, except the ones listed here.
constexpr SingleLabel kChineseUsageCategories[] = {
    {u"LLM", u"LLM"},
    {u"Compute", u"计算"},
    {u"Storage", u"存储"},
    {u"Media", u"媒体"},
    {u"AppPlatform", u"App Platform"},
    {u"Marketplace", u"应用市场"},
    {u"Recharge", u"充值"},
    {u"Refund", u"退款"},
    {u"Adjustment", u"调整"},
};
constexpr SingleLabel kEnglishUsageCategories[] = {
    {u"AppPlatform", u"App Platform"},
};

// Keys in lower case; the type is lowered before the lookup.
constexpr Label kPlanModelTypes[] = {
    {u"chat", u"Chat", u"对话"},
    {u"embedding", u"Embedding", u"嵌入"},
    {u"image", u"Image", u"图像"},
    {u"video", u"Video", u"视频"},
};
// clang-format on

const ImageScenario *findScenario(QStringView code)
{
    for (const ImageScenario &scenario : kImageScenarios) {
        if (scenario.code == code)
            return &scenario;
    }
    return nullptr;
}

// The label of code, or code itself.
QString singleLabel(std::span<const SingleLabel> table, const QString &code)
{
    for (const SingleLabel &row : table) {
        if (row.code == code)
            return staticText(row.text);
    }
    return code;
}

// The label of key among all rows but the last, else the last row.
const Label &overlayLabel(std::span<const Label> table, QStringView key)
{
    const Label *row = findCodeLabel(table.first(table.size() - 1), key);
    return row ? *row : table.back();
}

// The text under key when it is a string; absent, null or another type gives none.
std::optional<QString> stringAt(const Json &map, std::string_view key)
{
    const Json *value = JsonRead::find(map, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

QString AppStrings::chatRunStatus(const QString &activity,
                                  const Json &progress,
                                  const QString &status) const
{
    const auto label = [this](const Label &row) {
        return staticText(pick(row.english, row.chinese));
    };

    if (const Label *row = findCodeLabel(kEarlyRunActivities, activity))
        return label(*row);
    if (stringAt(progress, "phase") == u"started" && activity != u"streaming") {
        // "operation" wins over "kind" only when it is there at all.
        const Json *operation = JsonRead::find(progress, "operation");
        const bool hasOperation = operation && !operation->is_null();
        const std::optional<QString> code = stringAt(progress, hasOperation ? "operation" : "kind");
        const Label *row = code ? findCodeLabel(kRunOperations, *code) : nullptr;
        return label(row ? *row : kRunThinking);
    }
    if (const Label *row = findCodeLabel(kLateRunActivities, activity))
        return label(*row);
    if (const Label *row = findCodeLabel(kRunStatuses, status))
        return label(*row);
    return label(kRunThinking);
}

QString AppStrings::imageScenarioTitle(const QString &scenario) const
{
    const ImageScenario *row = findScenario(scenario);
    return row ? staticText(pick(row->title.english, row->title.chinese)) : scenario;
}

QString AppStrings::imageScenarioDescription(const QString &scenario) const
{
    const ImageScenario *row = findScenario(scenario);
    return row ? staticText(pick(row->description.english, row->description.chinese)) : QString();
}

QString AppStrings::imagePromptHint(const QString &scenario) const
{
    const ImageScenario *row = findScenario(scenario);
    return row ? staticText(pick(row->promptHint.english, row->promptHint.chinese)) : QString();
}

QString AppStrings::stylingAssessment(const QString &state) const
{
    const Label *row = findCodeLabel(kStylingAssessments, state);
    return row ? staticText(pick(row->english, row->chinese)) : QString();
}

QString AppStrings::overlayAnimationName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayAnimations, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayAlignName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayAligns, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayPositionName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayPositions, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayFontName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayFonts, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayPresetName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayPresets, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::billingCouponStatus(const QString &status) const
{
    return isChinese() ? singleLabel(kChineseCouponStatuses, status) : status;
}

QString AppStrings::billingCouponPaymentKind(const QString &kind) const
{
    const Label *row = findCodeLabel(kCouponPaymentKinds, kind);
    return row ? staticText(pick(row->english, row->chinese)) : kind;
}

QString AppStrings::usageCategory(const QString &category) const
{
    return singleLabel(isChinese() ? std::span<const SingleLabel>(kChineseUsageCategories)
                                   : std::span<const SingleLabel>(kEnglishUsageCategories),
                       category);
}

QString AppStrings::planModelTypeLabel(const QString &type) const
{
    if (const Label *row = findCodeLabel(kPlanModelTypes, type.toLower()))
        return staticText(pick(row->english, row->chinese));
    if (type.isEmpty())
        return type;
    // The first character may be a surrogate pair.
    const qsizetype first = type.front().isHighSurrogate() && type.size() > 1 ? 2 : 1;
    return type.first(first).toUpper() + type.sliced(first);
}
