#pragma once

#include "features/chat/chat_artifact.h"

#include "core/reporting/content_report_target.h"

// A run media artifact as reported content: surface "chat_media", the artifact id, its name,
// content path and record, and the storage keys found in the record.
ContentReportTarget chatMediaReportTarget(const ChatArtifact &artifact);
