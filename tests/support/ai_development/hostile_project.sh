#!/bin/sh
# Makes a project whose repository, attributes, branch name, file names and user configuration
# all try to run a command; each command would create a file in the marker folder.
#   hostile_project.sh PROJECT MARKERS HOME WRAPPERS
# WRAPPERS receives a recording "git": it appends each call (arguments, then the environment)
# to "git-calls.log" beside it and runs the real git.
set -eu
project=$1 markers=$2 home=$3 wrappers=$4
real_git=$(command -v git)
mkdir -p "$project" "$markers" "$home/.config/git" "$wrappers"
unset GIT_DIR GIT_WORK_TREE GIT_CONFIG_PARAMETERS GIT_CONFIG_COUNT GIT_EXTERNAL_DIFF GIT_EXEC_PATH
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null

git -C "$project" init -q
printf 'one\n' > "$project/-n"
printf 'two\n' > "$project/--output=x.txt"
printf 'three\n' > "$project/中文.txt"
printf '* filter=evil diff=evil merge=evil\n' > "$project/.gitattributes"
git -C "$project" add --all
git -C "$project" -c user.name=H -c user.email=h@invalid commit -q -m start
commit=$(git -C "$project" rev-parse HEAD)

hooks="$project/.git/hooks"
mkdir -p "$hooks"
for hook in pre-commit post-commit post-checkout post-index-change reference-transaction \
        fsmonitor-watchman pre-applypatch; do
    printf '#!/bin/sh\ntouch "%s/hook-%s"\n' "$markers" "$hook" > "$hooks/$hook"
    chmod +x "$hooks/$hook"
done

config() {
    file=$1
    cat >> "$file" <<CONFIG
[core]
	fsmonitor = touch $markers/fsmonitor-\$RANDOM; echo
	hooksPath = $hooks
[filter "evil"]
	clean = touch $markers/filter-clean; cat
	smudge = touch $markers/filter-smudge; cat
	process = touch $markers/filter-process
[diff "evil"]
	command = touch $markers/diff-driver
	textconv = touch $markers/textconv
[merge "evil"]
	driver = touch $markers/merge-driver
[alias]
	add = !touch $markers/alias-add
	diff = !touch $markers/alias-diff
CONFIG
}
config "$project/.git/config"
config "$home/.gitconfig"
config "$home/.config/git/config"

# git refuses this branch name, so it is written by hand.
branch="--upload-pack=touch $markers/upload-pack"
mkdir -p "$(dirname "$project/.git/refs/heads/$branch")"
printf '%s\n' "$commit" > "$project/.git/refs/heads/$branch"
printf 'ref: refs/heads/%s\n' "$branch" > "$project/.git/HEAD"

cat > "$wrappers/git" <<WRAPPER
#!/bin/sh
log="\$(dirname "\$0")/git-calls.log"
{ printf 'CALL'; for argument in "\$@"; do printf '\t%s' "\$argument"; done; printf '\n'
  env | sed 's/^/ENV\t/'; } >> "\$log"
exec "$real_git" "\$@"
WRAPPER
chmod +x "$wrappers/git"
