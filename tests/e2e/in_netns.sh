#!/usr/bin/env bash
# Runs an end-to-end test module inside a network namespace of its own (the
# scanner's host), joined by a veth pair to a second namespace (an instance's
# host) on a private test subnet. Both namespaces are made here and deleted
# on the way out; no traffic leaves them. Exits 77 (skipped) where the
# machine refuses to create namespaces.
set -euo pipefail
cd "$(dirname "$0")"

tag=$$
scanner_ns=hx-scan-$tag
instance_ns=hx-inst-$tag
if ! ip netns add "$scanner_ns" 2>/dev/null; then
  echo "SKIPPED: this machine does not let the test create network namespaces (needs root and ip netns)"
  exit 77
fi
cleanup() {
  ip netns del "$scanner_ns" 2>/dev/null || true
  ip netns del "$instance_ns" 2>/dev/null || true
}
trap cleanup EXIT
ip netns add "$instance_ns"

ip link add "hxs$tag" netns "$scanner_ns" type veth peer name "hxi$tag" netns "$instance_ns"
ip -n "$scanner_ns" addr add 10.213.7.1/24 broadcast 10.213.7.255 dev "hxs$tag"
ip -n "$instance_ns" addr add 10.213.7.2/24 broadcast 10.213.7.255 dev "hxi$tag"
for ns in "$scanner_ns" "$instance_ns"; do
  ip -n "$ns" link set lo up
done
ip -n "$scanner_ns" link set "hxs$tag" up
ip -n "$instance_ns" link set "hxi$tag" up

export INSTANCE_NETNS=$instance_ns INSTANCE_LINK=hxi$tag INSTANCE_ADDRESS=10.213.7.2 \
  SUBNET_BROADCAST=10.213.7.255
E2E_OWN_NETWORK=1 ip netns exec "$scanner_ns" ./run.sh "$1"
