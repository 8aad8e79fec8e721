#pragma once

// The verb of a workflow resource write.
enum class StudioWriteMethod {
    post,
    put,
    patch,
    deleteResource,
};
