// The player of a baked page: the recording's .glb, kept in the page, played
// with three.js at the host's frame times. Play and pause, a frame slider,
// orbiting with the mouse and a way back to the host's camera;
// PAGE.html#frame=N opens paused at frame N, through the host's camera,
// filling the window. The build bundles it with three.js into the page's
// one script.
//
// It is lit as the host lights it: the file's lights (each a directional
// light of pi lux, which a white diffuse surface facing it reflects as 1),
// the host's ambient term, and the colours written to the picture as
// OpenGL's fixed-function lighting writes them, without a conversion to
// sRGB.
import * as THREE from 'three';
import {GLTFLoader} from 'three/addons/loaders/GLTFLoader.js';
import {OrbitControls} from 'three/addons/controls/OrbitControls.js';

const data = JSON.parse(document.getElementById('bake-data').textContent);
const canvas = document.getElementById('view');
const controlsBar = document.getElementById('controls');
const playButton = document.getElementById('play');
const slider = document.getElementById('slider');
const frameText = document.getElementById('frame');
const hostViewButton = document.getElementById('host-view');
const message = document.getElementById('message');

// What the page shows, for a person and for the page's checks.
const state = {
    ready: false,
    error: null,
    frame: 0,
    renderedFrame: -1,
    playing: false,
    viewingHost: true,
    scene: null,
    mixer: null,
};
window.bakePage = state;

function fail(text) {
    state.error = text;
    message.textContent = text;
}

function glbBytes() {
    const text = document.getElementById('bake-glb').textContent.trim();
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
        bytes[i] = binary.charCodeAt(i);
    }
    return bytes.buffer;
}

// The frame the fragment asks for (#frame=N), or null.
function askedFrame() {
    const match = /^#frame=(-?\d+)$/.exec(window.location.hash);
    return match ? Number(match[1]) : null;
}

function start(gltf) {
    const frames = data.frames;
    // Each frame's time in the file's animation, as the float it is there.
    const keyTimes = data.keyTimes.map(Math.fround);
    const scene = gltf.scene;
    state.scene = scene;

    const renderer = new THREE.WebGLRenderer({canvas, antialias: true});
    renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
    renderer.setPixelRatio(window.devicePixelRatio);
    const background = new THREE.Color().setRGB(...data.background, THREE.LinearSRGBColorSpace);
    renderer.setClearColor(background);
    document.body.style.background = `#${background.getHexString(THREE.LinearSRGBColorSpace)}`;

    // OpenGL's ambient term: the material's ambient (0.2, OpenGL's default)
    // times the host's scene ambient, the same for every colour.
    scene.traverse((object) => {
        if (object.isMesh && object.material.emissive) {
            object.material.emissive.setScalar(data.ambient);
        }
    });

    const hostCamera = gltf.cameras[0];
    const hostFov = hostCamera.fov, hostAspect = hostCamera.aspect;
    const orbitCamera = hostCamera.clone();
    const controls = new OrbitControls(orbitCamera, canvas);
    controls.enableDamping = false;

    const mixer = gltf.animations.length > 0 ? new THREE.AnimationMixer(scene) : null;
    if (mixer) {
        mixer.clipAction(gltf.animations[0]).play();
    }
    state.mixer = mixer;
    // The loop: from the first frame's time to the end of the last one's step.
    const firstTime = keyTimes[0] || 0;
    const loopLength = (mixer ? gltf.animations[0].duration : firstTime) - firstTime;

    // The whole of the host's view in the window, and more of the scene at
    // the sides or above and below where the window's shape leaves room.
    function fit(camera) {
        const aspect = window.innerWidth / window.innerHeight;
        camera.aspect = aspect;
        camera.fov = aspect >= hostAspect ? hostFov
                                          : THREE.MathUtils.radToDeg(2 * Math.atan(
                                                Math.tan(THREE.MathUtils.degToRad(hostFov) / 2) *
                                                hostAspect / aspect));
        camera.updateProjectionMatrix();
    }

    function backToHostCamera() {
        scene.updateMatrixWorld(true);
        hostCamera.matrixWorld.decompose(orbitCamera.position, orbitCamera.quaternion,
                                         orbitCamera.scale);
        // Orbit about the point on the camera's axis nearest the drawing.
        const forward = new THREE.Vector3(0, 0, -1).applyQuaternion(orbitCamera.quaternion);
        const box = new THREE.Box3().setFromObject(scene);
        const centre = box.isEmpty() ? orbitCamera.position.clone().add(forward)
                                     : box.getCenter(new THREE.Vector3());
        const distance = Math.max(1, centre.sub(orbitCamera.position).dot(forward));
        controls.target.copy(orbitCamera.position).addScaledVector(forward, distance);
        controls.update();
        state.viewingHost = true;
        dirty = true;
    }

    let dirty = true;
    let playOrigin = 0;  // performance.now() when the first frame's time was, while playing

    function showFrame(frame) {
        state.frame = Math.min(Math.max(frame, 0), frames - 1);
        if (mixer) {
            mixer.setTime(keyTimes[state.frame]);
        }
        slider.value = String(state.frame);
        frameText.textContent = `frame ${state.frame} of ${frames - 1}, t = ${data.hostTimes[state.frame]}`;
        dirty = true;
    }

    function play() {
        if (loopLength <= 0) {
            return;
        }
        state.playing = true;
        playOrigin = performance.now() - (keyTimes[state.frame] - firstTime) * 1000;
        playButton.textContent = 'pause';
    }

    function pause() {
        state.playing = false;
        playButton.textContent = 'play';
    }

    // The frame shown at a time of the loop: the last whose time has come.
    function frameAt(time) {
        let low = 0, high = frames - 1;
        while (low < high) {
            const middle = (low + high + 1) >> 1;
            if (keyTimes[middle] <= time) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low;
    }

    function tick() {
        if (state.playing) {
            const elapsed = (performance.now() - playOrigin) / 1000;
            const frame = frameAt(firstTime + (elapsed % loopLength));
            if (frame !== state.frame) {
                showFrame(frame);
            }
        }
        if (dirty) {
            dirty = false;
            const camera = state.viewingHost ? hostCamera : orbitCamera;
            fit(camera);
            renderer.setSize(window.innerWidth, window.innerHeight, false);
            renderer.render(scene, camera);
            state.renderedFrame = state.frame;
        }
        requestAnimationFrame(tick);
    }

    slider.max = String(frames - 1);
    slider.addEventListener('input', () => {
        pause();
        showFrame(Number(slider.value));
    });
    playButton.addEventListener('click', () => (state.playing ? pause() : play()));
    hostViewButton.addEventListener('click', backToHostCamera);
    controls.addEventListener('start', () => {
        state.viewingHost = false;
    });
    controls.addEventListener('change', () => {
        dirty = true;
    });
    window.addEventListener('resize', () => {
        dirty = true;
    });
    window.addEventListener('keydown', (event) => {
        if (event.target instanceof HTMLInputElement && event.target.type !== 'range') {
            return;
        }
        if (event.key === ' ') {
            event.preventDefault();
            state.playing ? pause() : play();
        } else if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
            event.preventDefault();
            pause();
            showFrame(state.frame + (event.key === 'ArrowRight' ? 1 : -1));
        }
    });

    // A frame asked for: paused there, through the host's camera, and the
    // controls out of the picture until the mouse or a key asks for them.
    function openAsked() {
        const frame = askedFrame();
        if (frame === null) {
            return false;
        }
        pause();
        backToHostCamera();
        showFrame(frame);
        message.textContent = frame === state.frame ? ''
                                                    : `there is no frame ${frame}: frames 0 to ${frames - 1}`;
        controlsBar.hidden = true;
        const reveal = () => {
            controlsBar.hidden = false;
        };
        window.addEventListener('pointermove', reveal, {once: true});
        window.addEventListener('keydown', reveal, {once: true});
        return true;
    }
    window.addEventListener('hashchange', openAsked);

    state.showFrame = (frame) => {
        pause();
        showFrame(frame);
    };
    state.play = play;
    state.pause = pause;
    state.backToHostCamera = backToHostCamera;

    backToHostCamera();
    if (!openAsked()) {
        showFrame(0);
        play();
    }
    state.ready = true;
    requestAnimationFrame(tick);
}

document.title = data.title;
try {
    if (data.frames === 0) {
        throw new Error('no frame was played');
    }
    new GLTFLoader().parse(glbBytes(), '', start, (error) => fail(`the file does not load: ${error.message || error}`));
} catch (error) {
    fail(`the page cannot play it: ${error.message || error}`);
}
