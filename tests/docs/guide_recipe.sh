# Sourced by the tests that run the user's guide's recipes, after tests/harness/test-helpers.sh.
# guide_recipe GUIDE HEADING: the block indented by 4 spaces under the line HEADING, without its
# indent and without carriage returns (the Windows guide has them); fails when there is none.
guide_recipe() {
  local text
  text=$(tr -d '\r' <"$1" | awk -v heading="$2" '
    $0 == heading { found = 1; next }
    found && /^    / { print substr($0, 5); taken = 1; next }
    found && taken { exit }')
  if [[ -z $text ]]; then
    fail "the guide $1 has no recipe under '$2'"
  fi
  printf '%s\n' "$text"
}
