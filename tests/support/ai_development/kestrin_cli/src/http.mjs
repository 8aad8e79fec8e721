// JSON requests to the service as the CLI sign-in.
export async function requestJson(origin, path, { method = 'GET', body, token, signal } = {}) {
    const headers = { accept: 'application/json' };
    if (body !== undefined)
        headers['content-type'] = 'application/json';
    if (token)
        headers.authorization = `Bearer ${token}`;
    const response = await fetch(origin + path, { method, body, headers, signal });
    const text = await response.text();
    if (!response.ok) {
        const error = new Error(`HTTP ${response.status} for ${method} ${path}`);
        error.status = response.status;
        throw error;
    }
    return text ? JSON.parse(text) : {};
}
