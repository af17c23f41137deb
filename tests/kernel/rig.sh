#!/usr/bin/env bash
# The kernel-driver rig: Debian's stock kernel under QEMU, with the machine's own root mounted
# read-only, so the freshly built programs run against the kernel's real USB serial drivers.
#
#   rig.sh prepare RIG_DIR            the kernel package of the running release (through apt,
#                                     unpacked, never installed) and a busybox initramfs
#   rig.sh run RIG_DIR [--keep DIR]... COMMAND...
#                                     boots the guest, runs COMMAND there as root in the
#                                     machine's root (read-only; /tmp and /run fresh and
#                                     writable), each DIR in view at its own path wherever it
#                                     lives, prints its output and exits with its status
set -euo pipefail
# depmod and modprobe, for an ordinary user too.
export PATH=$PATH:/usr/sbin:/sbin

modules=(vhci-hcd ftdi_sio 9p 9pnet_virtio virtio_pci)

prepare() {
    local rig=$1
    mkdir -p "$rig"
    rig=$(cd "$rig" && pwd)
    # Made again when this script changes.
    local key
    key=$(sha256sum "$0" | cut -d' ' -f1)
    [ -f "$rig/initrd.gz" ] && [ -f "$rig/vmlinuz" ] && [ "$(cat "$rig/key" 2>/dev/null)" = "$key" ] && return 0
    local package
    package=$(apt-cache depends linux-image-amd64 | sed -n 's/^ *Depends: \(linux-image-[0-9].*\)$/\1/p' | head -n1)
    [ -n "$package" ] || { echo "rig: no kernel package behind linux-image-amd64" >&2; return 1; }
    local version=${package#linux-image-}
    rm -rf "$rig/kernel" "$rig/initrd" && mkdir -p "$rig/kernel" "$rig/initrd"
    if ! ls "$rig"/"$package"_*.deb >/dev/null 2>&1; then
        (cd "$rig" && apt-get download "$package")
    fi
    dpkg-deb -x "$rig"/"$package"_*.deb "$rig/kernel"

    # The modules the guest loads, with what they depend on, and a modules.dep for them.
    local tree=$rig/kernel/lib/modules/$version
    depmod -b "$rig/kernel" "$version"
    local wanted
    wanted=$(for m in "${modules[@]}"; do modprobe -d "$rig/kernel" -S "$version" --show-depends "$m"; done |
             awk '$1 == "insmod" { print $2 }' | sort -u)
    for file in $wanted; do
        local inside=${file#"$rig/kernel"}
        mkdir -p "$rig/initrd/$(dirname "$inside")"
        cp "$file" "$rig/initrd/$inside"
    done
    cp "$tree"/modules.order "$tree"/modules.builtin* "$rig/initrd/lib/modules/$version/" 2>/dev/null || true
    depmod -b "$rig/initrd" "$version"

    mkdir -p "$rig/initrd/bin"
    cp /bin/busybox "$rig/initrd/bin/busybox"
    cat > "$rig/initrd/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules); do modprobe $m || echo "rig: cannot load $m"; done
mkdir -p /root /rig
mount -t 9p -o trans=virtio,version=9p2000.L,ro hostroot /root
mount -t 9p -o trans=virtio,version=9p2000.L rig /rig
mount -t proc proc /root/proc
mount -t sysfs sys /root/sys
mount -t devtmpfs dev /root/dev
mkdir -p /root/dev/pts
mount -t devpts devpts /root/dev/pts
mount -t tmpfs tmp /root/tmp
mount -t tmpfs run /root/run
# Folders above a kept folder that the file server may not look into: empty ones stand in.
while IFS= read -r folder; do
    mkdir -p "/root$folder" && mount -t tmpfs cover "/root$folder"
done < /rig/covers
# Each kept folder from a share of its own, also where /tmp and /run are fresh.
while read -r tag folder; do
    mkdir -p "/root$folder" && mount -t 9p -o trans=virtio,version=9p2000.L,ro "$tag" "/root$folder"
done < /rig/kept
mkdir -p /root/run/rig
mount --bind /rig /root/run/rig
chroot /root /usr/bin/env -i HOME=/tmp PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    /bin/sh -c 'cd /tmp && sh /run/rig/command.sh > /run/rig/log 2>&1; echo $? > /run/rig/status'
sync
poweroff -f
INIT
    chmod +x "$rig/initrd/init"
    echo "${modules[*]}" > "$rig/initrd/modules"
    (cd "$rig/initrd" && mkdir -p proc sys dev tmp && find . | cpio -o -H newc --quiet | gzip -1 > "$rig/initrd.gz.new")
    mv "$rig/initrd.gz.new" "$rig/initrd.gz"
    cp "$rig"/kernel/boot/vmlinuz-"$version" "$rig/vmlinuz.new" && mv "$rig/vmlinuz.new" "$rig/vmlinuz"
    # The package stays as the cache; its unpacked tree (400 MB) goes.
    rm -rf "$rig/kernel" "$rig/initrd"
    echo "$key" > "$rig/key"
}

# The highest folder above $1 that this user may not read, if any.
first_closed_folder_above() {
    local above="" part parts
    IFS=/ read -ra parts <<<"${1#/}"
    for part in "${parts[@]:0:${#parts[@]}-1}"; do
        above="$above/$part"
        if [ ! -r "$above" ]; then
            echo "$above"
            return
        fi
    done
}

run() {
    local rig=$1
    shift
    rig=$(cd "$rig" && pwd)
    io=$(mktemp -d "${TMPDIR:-/tmp}/halvenmark-rig.XXXXXX")
    trap 'rm -rf "$io"' EXIT
    # Each kept folder is a share of its own. The file server runs as this user: it opens a share
    # by its path, which needs leave only to pass through the folders above it; through the
    # machine's root it would have to read them, and may not where they are closed to this user
    # (/root, say). The guest covers the first such folder above a kept one with an empty one.
    local shares=() kept="" covers="" n=0 folder
    while [ "${1:-}" = --keep ]; do
        folder=$(cd "$2" && pwd -P)
        shares+=(-virtfs "local,path=${folder//,/,,},mount_tag=kept$n,security_model=none,readonly=on,multidevs=remap")
        kept+="kept$n $folder"$'\n'
        covers+="$(first_closed_folder_above "$folder")"$'\n'
        n=$((n + 1))
        shift 2
    done
    # Sorted, so a folder comes before the folders inside it.
    printf '%s' "$kept" | LC_ALL=C sort -k2 -u > "$io/kept"
    printf '%s' "$covers" | grep -v '^$' | LC_ALL=C sort -u > "$io/covers" || true
    {
        echo "cd /tmp"
        printf '%q ' "$@"
        echo
    } > "$io/command.sh"
    local started=$SECONDS
    # TCG: KVM hangs in the firmware on these machines. The guest powers itself off; the limit
    # ends a hung guest before CTest gives up on the test. An emulated machine on a busy host
    # ticks too slowly for the kernel's check of its timer, which then panics: no check.
    timeout 540 qemu-system-x86_64 -accel tcg -m 1024 -smp 1 -nographic -no-reboot \
        -kernel "$rig/vmlinuz" -initrd "$rig/initrd.gz" \
        -append "console=ttyS0 panic=-1 loglevel=3 no_timer_check" \
        -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
        -virtfs local,path="$io",mount_tag=rig,security_model=none,multidevs=remap "${shares[@]}" \
        > "$io/console" 2>&1 || true
    cat "$io/log" 2>/dev/null || true
    echo "rig: guest ran $((SECONDS - started)) s"
    if [ ! -s "$io/status" ]; then
        echo "rig: the guest gave no result; its console:" >&2
        tail -n 40 "$io/console" >&2
        return 1
    fi
    return "$(cat "$io/status")"
}

case ${1:-} in
    prepare) prepare "$2" ;;
    run) shift; run "$@" ;;
    *) echo "usage: $0 prepare RIG_DIR | run RIG_DIR [--keep DIR]... COMMAND..." >&2; exit 2 ;;
esac
