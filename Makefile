# Two commands: `make run` plays, `make test` checks. Both install what is missing first.
BUILD    ?= build
SANITIZE ?= 0
JOBS     ?= $(shell nproc)
PREFIX   ?= /usr/local
ifeq ($(SANITIZE),1)
override BUILD := $(BUILD)-sanitize
endif

PACKAGES := cmake g++ make pkg-config libsdl2-dev libbullet-dev libopenal-dev libsqlite3-dev \
            nlohmann-json3-dev libglm-dev libstb-dev libepoxy-dev libgtest-dev libgmock-dev \
            libbenchmark-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri

.PHONY: deps configure build run test bench install clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:" $$missing; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing || exit 1; \
	  else \
	    echo "missing packages; run:"; echo "  sudo apt-get install -y" $$missing; exit 1; \
	  fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAULROAD_SANITIZE=$(SANITIZE) \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# Without a display the game says so and stops: use ARGS=--headless, or xvfb-run.
run: build
	./$(BUILD)/haulroad $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	@if [ -f $(WEB_BUILD)/haulroad.wasm ]; then $(MAKE) --no-print-directory web-test; fi

# The rendering benchmark needs a display: use a virtual one when none is set. The peer engine's
# render world runs after ours, in the same sitting, when its runner is installed.
PEER_RENDER        ?= ../shared/peers/godot-render
PEER_RENDER_RUNNER ?= godot3-runner
bench: build
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" ./$(BUILD)/haulroad_bench; \
	else ./$(BUILD)/haulroad_bench; fi
	@sh bench/peer_render.sh $(PEER_RENDER) $(PEER_RENDER_RUNNER)

# Fuzzes the scene loader for FUZZ_SECONDS with clang's libFuzzer and address and undefined-behaviour
# checks, in its own build folder. It reads the kept corpus fuzz/corpus and writes what it finds
# (new inputs, crashes) under $(FUZZ_BUILD)/finds, never into the repository.
FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 60
.PHONY: fuzz
fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DHAULROAD_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target scene_loader_fuzz
	@mkdir -p $(FUZZ_BUILD)/finds/corpus
	./$(FUZZ_BUILD)/fuzz/scene_loader_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=2048 \
	  -dict=fuzz/scene.dict -artifact_prefix=$(FUZZ_BUILD)/finds/ -print_final_stats=1 \
	  $(FUZZ_BUILD)/finds/corpus fuzz/corpus

# The program in PREFIX/bin, its data and licences in PREFIX/share/haulroad.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-sanitize

# The browser build: `make web` writes $(WEB_BUILD)/index.html with haulroad.js, .wasm and .data,
# for any static HTTP server. Bullet and SQLite are compiled with emcc from Debian's source
# packages into $(WEB_DEPS) once; later runs find them there. `make web-test` plays the page in
# headless Chromium; `make test` runs it too once a browser build exists.
WEB_PACKAGES := emscripten node-acorn tcl chromium python3-websockets dpkg-dev xz-utils
WEB_BUILD    ?= build-web
WEB_DEPS     ?= build-webdeps
# Debian's emscripten runs its JavaScript tools with the machine's node; they need Debian's acorn.
WEB_ENV      := NODE_PATH=/usr/share/nodejs
.PHONY: web web-test web-bench
web:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"
	@$(WEB_ENV) web/build-deps.sh $(WEB_DEPS) $(JOBS)
	@$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DHAULROAD_WEB_DEPS=$(abspath $(WEB_DEPS)) >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)

# Debian's python3 (with its websockets), whatever python3 comes first on the PATH. The desktop
# program is built too: the page's bot lines must match its lines.
web-test: web build
	/usr/bin/python3 tests/web/web_test.py $(WEB_BUILD) --desktop $(BUILD)/haulroad

# The route play scene's frame time in the page against the desktop program, and the download size.
web-bench: web build
	/usr/bin/python3 web/bench.py $(WEB_BUILD) $(BUILD)/haulroad
