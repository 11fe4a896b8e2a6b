#!/usr/bin/env bash
# Cross-builds the Windows x86-64 standalone program into build-windows/ (Release), statically
# linked. The target libraries are built once from Debian's source packages into
# build-windows/deps and reused by later runs.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$(pwd)
build_dir=$root/build-windows
deps=$build_dir/deps
sources=$build_dir/deps-src
host=x86_64-w64-mingw32
jobs=${KELVARIS_JOBS:-$(nproc)}

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs the source lists: enable them beside the binary ones when missing.
ensure_source_lists() {
    local list=/etc/apt/sources.list.d/debian.sources
    if ! apt-cache showsrc "$1" 2>/dev/null | grep -q '^Package:'; then
        if [ -f "$list" ] && ! grep -q '^Types:.*deb-src' "$list"; then
            as_root sed -i 's/^Types: deb$/Types: deb deb-src/' "$list"
        elif [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src' /etc/apt/sources.list; then
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee -a /etc/apt/sources.list > /dev/null
        fi
        as_root apt-get update -qq
    fi
}

# Unpacks Debian's source of a package into deps-src/<package>; prints the folder.
fetch_source() {
    local package=$1
    if [ ! -d "$sources/$package" ]; then
        ensure_source_lists "$package"
        rm -rf "$sources/tmp-$package"
        mkdir -p "$sources/tmp-$package"
        # A mirror may lack the newest version's files: fall back to the older ones listed.
        local version fetched=""
        for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -V -r); do
            if (cd "$sources/tmp-$package" \
                    && apt-get source -qq -o APT::Sandbox::User=root "$package=$version" > /dev/null 2>&1); then
                fetched=$version
                break
            fi
            rm -rf "${sources:?}/tmp-$package"/*
        done
        [ -n "$fetched" ] || { echo "could not fetch the source of $package" >&2; exit 1; }
        local unpacked
        unpacked=$(find "$sources/tmp-$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)
        mv "$unpacked" "$sources/$package"
        rm -rf "$sources/tmp-$package"
    fi
    echo "$sources/$package"
}

build_libpng() {
    [ -f "$deps/lib/libpng.a" ] && return
    local src
    src=$(fetch_source libpng1.6)
    rm -rf "$sources/libpng-build" && mkdir -p "$sources/libpng-build"
    (cd "$sources/libpng-build" \
        && "$src/configure" --host=$host --prefix="$deps" --disable-shared --enable-static \
               --disable-tools --without-binconfigs CFLAGS="-O2" > configure.log \
        && make -j"$jobs" > make.log 2>&1 \
        && make install > install.log 2>&1)
}

build_libjpeg() {
    [ -f "$deps/lib/libjpeg.a" ] && return
    local src
    src=$(fetch_source libjpeg-turbo)
    rm -rf "$sources/libjpeg-build"
    cmake -S "$src" -B "$sources/libjpeg-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JAVA=OFF > "$sources/libjpeg-configure.log"
    cmake --build "$sources/libjpeg-build" --target jpeg-static > "$sources/libjpeg-make.log"
    mkdir -p "$deps/lib" "$deps/include"
    cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$sources/libjpeg-build/jconfig.h" "$deps/include/"
    # The framework reads the library's internals (JPEG_INTERNALS).
    cp "$src/jpegint.h" "$deps/include/"
    # The framework includes jpeglib.h inside a namespace of its own after windows.h, whose
    # boolean lies outside that namespace: the library's typedef must not be hidden there.
    sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif[^\n]*/\1/}' \
        "$deps/include/jconfig.h"
    if grep -q '__RPCNDR_H__' "$deps/include/jconfig.h"; then
        echo "jconfig.h: the boolean typedef is still guarded" >&2
        exit 1
    fi
    # Last, since the library's presence marks the headers as done too.
    cp "$sources/libjpeg-build/libjpeg.a" "$deps/lib/libjpeg.a"
}

mkdir -p "$deps" "$sources"
build_libpng
build_libjpeg

cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DKELVARIS_WINDOWS_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --target KelvarisLum_Standalone --parallel "$jobs"

echo "Windows program: $build_dir/processor/KelvarisLum_artefacts/Release/Standalone/KelvarisLum.exe"
