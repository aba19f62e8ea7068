// The OpenGL render mode: the rendering context, its lights, the display list
// the model is compiled into, one frame, and the settings dialog. Everything
// is drawn through the projection matrix; the model-view matrix stays the
// identity so that light positions and the clip plane are given in world axes.
#include "views/render/opengl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/wingl.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetedge.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/linestyle.h"
#include "views/plan.h"
#include "views/pov.h"

extern "C" {

// Display list number, 0 when there is none. OpenGL_Render compiles a list whenever it finds 0, so
// resetting it through OpenGL_DeleteList is how a change to the model or to its normals reaches
// the screen.
int iOpenGLList = 0;
int iOpenGLProgress = 0;
int bOpenGLInteractiveWire = 0;
int bOpenGLClipPlane = 0;
int bOpenGLNormalize = 0;
}

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr int kAbortCheckEvery = 100;
constexpr int kMaxDots = 200;

// The context made by OpenGL_CreateContext, null when there is none. OpenGL_Render binds it again
// to a fresh device context at each frame.
HGLRC hglrcCurrent = nullptr;
// Window of the context's device context, null for a bitmap: the caller may
// give a window DC back as soon as the context exists, so each frame is
// shown through a DC of its own.
HWND hwndTarget = nullptr;

// The lights of the current point of view, as OpenGL takes them.
struct Lights {
    // The ambient term belongs to the whole scene, the other arrays hold one row for each of the
    // four lights. The fourth component of a position is 1, which makes OpenGL treat the light as
    // a point in space rather than a direction.
    GLfloat ambient[4];
    GLfloat position[4][4];
    GLfloat direction[4][3];
    GLfloat diffuse[4][4];
    GLfloat specular[4][4];
    bool on;
};

// The drawing window's context when the start-up left it to the first
// OpenGL frame, with the lights it is given then: those the last
// OpenGL_SetLights call would have set in it.
bool windowContextOwed = false;
std::optional<Lights> owedLights;

// A bitmap gets a single-buffered format, so the drawing lands in it directly and SwapBuffers has
// no effect. A window gets a double-buffered one, so a frame appears only once OpenGL_Render swaps
// it in.
PIXELFORMATDESCRIPTOR Descriptor(int kind)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = kind == OPENGL_KIND_BITMAP ? PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL
                                             : PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    return pfd;
}

void WarnFailure(int code)
{
    char caption[16];
    snprintf(caption, sizeof caption, "%i", code);
    MessageBox(Utils_GetBoxOwner(), "opengl", caption, MB_OK | MB_ICONWARNING);
}

// Runs f on the layers from iFirstLayer to iLastLayer inclusive, leaving out empty slots and those
// Layer_Ok refuses. There is no early exit: a callback that wants to stop has to ignore the
// remaining calls itself.
template <typename F> void ForEachShownLayer(F f)
{
    if (!pLayer)
        return;
    for (int i = std::max(iFirstLayer, 0); i <= iLastLayer; i++)
        if (pLayer[i] && Layer_Ok(pLayer[i]))
            f(pLayer[i]);
}

// Extents of the shown layers; a unit box about the origin when nothing shows,
// so that the lights and the depth range stay finite.
void ModelBox(float box[BOX_FLOATS])
{
    if (Model_CalculGroupExtrema(box) && std::isfinite(box[BOX_MAX]) && box[BOX_MAX] >= box[BOX_MIN] &&
        box[BOX_MAX + 1] >= box[BOX_MIN + 1] && box[BOX_MAX + 2] >= box[BOX_MIN + 2])
        return;
    for (int k = 0; k < 3; k++) {
        box[BOX_MAX + k] = 1;
        box[BOX_MIN + k] = -1;
        box[BOX_SIZE + k] = 2;
        box[BOX_CENTER + k] = 0;
    }
}

// Divisor applied to the vertices, the projection and the clip plane. With normalisation on it is
// the largest absolute value among the first six floats of the box: if that is 250, a coordinate
// of 250 becomes 1. It is never 0, as a box of zeros gives 1.
float NormalizeFactor(const float box[BOX_FLOATS])
{
    if (!bOpenGLNormalize)
        return 1;
    float w = 0;
    for (int k = 0; k < 6; k++)
        w = std::max(w, std::fabs(box[k]));
    return w > 0 ? w : 1;
}

// An index outside 0 to 255, a missing palette or a failed read gives black.
void PaletteRgb(int index, GLubyte rgb[3])
{
    PALETTEENTRY e{};
    if (!hPalette || index < 0 || index > 255 || GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &e) != 1)
        e = PALETTEENTRY{};
    rgb[0] = e.peRed;
    rgb[1] = e.peGreen;
    rgb[2] = e.peBlue;
}

void SetStatusPart1(const char* text)
{
    if (hwndStatus)
        SendMessage(hwndStatus, XSB_SETTEXT, STATUS_PROMPT, reinterpret_cast<LPARAM>(text));
}

// Vertex normals average the facets around a node that bend from this facet
// by no more than the layer's smoothing angle; GL_NORMALIZE scales them.
// Returns 0 when the user abandoned the compilation.
int CompileLayer(Layer* layer, float w, uint32_t povFlags)
{
    // The mark is cleared as the edge flags are brought up to date, so the two passes are not
    // repeated at the next compilation unless something sets it again. This comes before the
    // outlines below, which read the flags of each edge.
    if (layer->uFlags & LAYER_FACETS_CHANGED) {
        layer->uFlags &= ~static_cast<uint32_t>(LAYER_FACETS_CHANGED);
        Facet_SetLayerVirtualFlag(layer);
        Facet_SetLayerSharedFlag(layer);
    }
    const int nbFacet = layer->iNbFacet;
    // Three floats for each facet, left at zero for the unusable ones. Beside them, each node gets
    // the list of facets that use it, so the second pass can find the neighbours of a corner
    // without searching the layer.
    std::vector<float> normal(static_cast<size_t>(nbFacet) * 3, 0.0f);
    std::vector<std::vector<int>> around(static_cast<size_t>(std::max(layer->iNbNode, 0)));
    for (int f = 0; f < nbFacet; f++) {
        int n = 0;
        const int32_t* refs = Facet_UsableRefs(layer, f, &n);
        if (!refs)
            continue;
        float* nf = &normal[static_cast<size_t>(f) * 3];
        Facet_GetNormal(layer, f, nf, nf + 1, nf + 2);
        for (int k = 0; k < n; k++) {
            auto& list = around[static_cast<size_t>(Facet_RefNode(refs[k]))];
            // Facets are visited in rising order, so a facet that names the same node twice would
            // find itself at the end of the list. Testing the last item is enough to keep its
            // normal from counting twice.
            if (list.empty() || list.back() != f)
                list.push_back(f);
        }
    }
    // The angle is in radians. At 30 degrees the limit is 0.866: a neighbour that bends by 20
    // degrees (0.94) is blended in, one that bends by 40 degrees (0.77) is not and the edge stays
    // sharp.
    const float cosLimit = std::cos(layer->flSmoothAngle);
    int completed = 1;
    for (int f = 0; f < nbFacet; f++) {
        // The test comes at facet 0 and then every 100 facets, always outside a glBegin and glEnd
        // pair, so a list cut short here is still well formed.
        if (f % kAbortCheckEvery == 0 && CheckUserAbort()) {
            completed = 0;
            break;
        }
        int n = 0;
        const int32_t* refs = Facet_UsableRefs(layer, f, &n);
        if (!refs)
            continue;
        const float* nf = &normal[static_cast<size_t>(f) * 3];
        GLubyte rgb[3];
        // The colour reaches the lit material because OpenGL_CreateContext ties the ambient and
        // diffuse material to the current colour.
        PaletteRgb(layer->pFacet[f].iColor, rgb);
        glColor3ubv(rgb);
        glBegin(n == 3 ? GL_TRIANGLES : n == 4 ? GL_QUADS : GL_POLYGON);
        for (int k = 0; k < n; k++) {
            const int node = Facet_RefNode(refs[k]);
            // The sum is not divided by the number of normals: only its direction matters, since
            // its length is normalised at drawing time.
            float sum[3] = {0, 0, 0};
            for (int g : around[static_cast<size_t>(node)]) {
                const float* ng = &normal[static_cast<size_t>(g) * 3];
                const float dot = nf[0] * ng[0] + nf[1] * ng[1] + nf[2] * ng[2];
                // Compared through the cosine, which also holds for a dot
                // product a rounding step past 1.
                if (g == f || dot >= cosLimit) {
                    sum[0] += ng[0];
                    sum[1] += ng[1];
                    sum[2] += ng[2];
                }
            }
            // OpenGL attaches the current normal to a vertex when the vertex is given, so the
            // normal has to come first.
            glNormal3fv(sum);
            const Node& p = layer->pNode[node];
            glVertex3f(p.x / w, p.y / w, p.z / w);
        }
        glEnd();
    }
    // The outlines are drawn unlit so that they keep plain white or black. glIsEnabled answers at
    // once, while glDisable and glEnable are recorded in the list being compiled, so the state
    // found here is the one at compilation.
    if (povFlags & POV_OUTLINES) {
        const GLboolean lit = glIsEnabled(GL_LIGHTING);
        if (lit)
            glDisable(GL_LIGHTING);
        if (povFlags & POV_OUTLINE_COLOR_MASK)
            glColor3ub(255, 255, 255);
        else
            glColor3ub(0, 0, 0);
        glBegin(GL_LINES);
        for (int f = 0; f < nbFacet; f++) {
            int n = 0;
            const int32_t* refs = Facet_UsableRefs(layer, f, &n);
            if (!refs)
                continue;
            for (int k = 0; k < n; k++) {
                // The flag on a reference describes the edge that leaves its node for the next
                // one. The last edge wraps round: with four nodes, k = 3 joins node 3 to node 0.
                if (static_cast<uint32_t>(refs[k]) & FACET_EDGE_VIRTUAL)
                    continue;
                const Node& a = layer->pNode[Facet_RefNode(refs[k])];
                const Node& b = layer->pNode[Facet_RefNode(refs[(k + 1) % n])];
                glVertex3f(a.x / w, a.y / w, a.z / w);
                glVertex3f(b.x / w, b.y / w, b.z / w);
            }
        }
        glEnd();
        if (lit)
            glEnable(GL_LIGHTING);
    }
    return completed;
}

// Compiles the shown layers into a new list; 0 when abandoned part way.
int CompileList(float w, uint32_t povFlags)
{
    // glGenLists gives 0 on failure. The caller then finds no list to call, and the next frame
    // tries again.
    iOpenGLList = static_cast<int>(glGenLists(1));
    if (!iOpenGLList)
        return 0;
    OpenGL_ProgressDots(1);
    int completed = 1;
    glNewList(static_cast<GLuint>(iOpenGLList), GL_COMPILE);
    // Once a layer is abandoned, the remaining ones fall through the first test. glEndList below
    // still has to run, as the list stays open until then.
    ForEachShownLayer([&](Layer* layer) {
        if (!completed || layer->iNbFacet <= 0 || !layer->pFacet)
            return;
        OpenGL_ProgressDots(0);
        completed = CompileLayer(layer, w, povFlags);
    });
    glEndList();
    return completed;
}

void SetOrthoProjection(const float box[BOX_FLOATS], float w, const RECT* view)
{
    float p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
    // p1 is the world point at the top left corner of the view and p2 the one at the bottom right.
    // That is why p2 supplies the bottom and p1 the top in the glOrtho calls.
    Model_GetWorldCoord(static_cast<float>(view->left), static_cast<float>(view->top), p1, view);
    Model_GetWorldCoord(static_cast<float>(view->right), static_cast<float>(view->bottom), p2, view);
    for (int k = 0; k < 3; k++) {
        p1[k] /= w;
        p2[k] /= w;
        if (bFlag[XMODE_FOUR_VIEWS] == 1) {  // four-view panes keep 5% of margin on every side
            // The margin carries the sign of p2 - p1, so the pane widens whichever way the axis
            // runs: 0 to 100 becomes -5 to 105, and 100 to 0 becomes 105 to -5.
            const float margin = 0.05f * (p2[k] - p1[k]);
            p1[k] -= margin;
            p2[k] += margin;
        }
    }
    // The depth range follows the vertices, which are divided by w: a range
    // left in model units would cut away a normalised model lying far from
    // the origin.
    const float* mx = box + BOX_MAX;
    const float* mn = box + BOX_MIN;
    // Upper and lower limits of the box on axis k, in the divided units of the vertices, with one
    // unit of slack so that faces lying on the box are not cut.
    auto hi = [&](int k) { return static_cast<double>(mx[k]) / w + 1; };
    auto lo = [&](int k) { return static_cast<double>(mn[k]) / w - 1; };
    // OpenGL looks down the negative z axis, so a near value of -hi puts the highest point closest
    // to the eye. In the top view, a box from z = 0 to 10 with w = 1 gives near -11 and far 1,
    // which covers z from 11 down to -1. The bottom view swaps the two ends.
    switch (iLastShow) {
    case VIEW_TOP: glOrtho(p1[0], p2[0], p2[1], p1[1], -hi(2), -lo(2)); break;
    case VIEW_BOTTOM: glOrtho(p1[0], p2[0], p2[1], p1[1], -lo(2), -hi(2)); break;
    case VIEW_RIGHT:
    case VIEW_LEFT:
        if (iLastShow == VIEW_RIGHT)
            glOrtho(p1[1], p2[1], p2[2], p1[2], -hi(0), -lo(0));
        else
            glOrtho(p1[1], p2[1], p2[2], p1[2], -lo(0), -hi(0));
        // The rotation given last acts on the vertex first. Together the two turn (x, y, z) into
        // (y, z, x): y runs across the screen, z goes up and x becomes the depth, which is why the
        // range above is taken on axis 0.
        glRotatef(-90, 1, 0, 0);
        glRotatef(-90, 0, 0, 1);
        break;
    case VIEW_FRONT:
        glOrtho(p1[0], p2[0], p2[2], p1[2], lo(1), hi(1));
        // Turns (x, y, z) into (x, z, -y), so depth runs along y. The front view has the smallest
        // y nearest, the rear view the largest.
        glRotatef(-90, 1, 0, 0);
        break;
    case VIEW_REAR:
        glOrtho(p1[0], p2[0], p2[2], p1[2], hi(1), lo(1));
        glRotatef(-90, 1, 0, 0);
        break;
    default: break;
    }
}

void SetPerspectiveProjection(const Pov& pov, float w, const RECT* update)
{
    const int width = std::max(1, static_cast<int>(update->right - update->left));
    const int height = std::max(1, static_cast<int>(update->bottom - update->top));
    const double scale = pov.flScreenDistance > 0 ? pov.flScreenDistance : height / 2.0;
    // Full vertical angle in degrees, 114.59156 being twice 180 / pi. A height of 600 seen from a
    // screen distance of 600 gives 2 * atan(0.5), about 53 degrees. Without a positive distance,
    // half the height stands in for it and the angle is about 90 degrees.
    const double fov = 114.59156 * std::atan((height / 2) / scale);
    // Near and far are one model unit and 2^31 model units, scaled like the
    // vertices: a near plane of 1 in normalised units would cut away
    // everything within w of the eye.
    gluPerspective(fov, static_cast<double>(width) / height, 1.0 / w, 2147483648.0 / w);
    // Eye and target are divided by w like the vertices, while the up vector is only a direction.
    // It flips to -z when flSinEl is negative.
    gluLookAt(pov.flEye[0] / w, pov.flEye[1] / w, pov.flEye[2] / w, pov.flTarget[0] / w, pov.flTarget[1] / w,
              pov.flTarget[2] / w, 0, 0, pov.flSinEl < 0 ? -1 : 1);
}

void SetClipPlane(float w)
{
    // Clipping is switched off explicitly when there is no usable current plan, because the
    // setting would otherwise stay in the context from an earlier frame.
    if (bOpenGLClipPlane != 1 || iNbPlan <= 0 || !pPlan || iCurPlan < 0 || iCurPlan >= iNbPlan) {
        glDisable(GL_CLIP_PLANE0);
        return;
    }
    const float(*q)[3] = pPlan[iCurPlan].flPoint;
    float a = 0, b = 0, c = 0, d = 0;
    Math_PlaneFrom3Points(q[0][0], q[0][1], q[0][2], q[1][0], q[1][1], q[1][2], q[2][0], q[2][1], q[2][2], &a, &b, &c,
                          &d);
    // The vertices are divided by w, so the plane constant is as well.
    const GLdouble plane[4] = {a, b, c, static_cast<double>(d) / w};
    // OpenGL keeps the points where a*x + b*y + c*z + d is zero or more. It transforms the plane
    // by the model-view matrix of this moment, so the caller loads the identity there first.
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
}

Lights LightsOfPov(const Pov& pov)
{
    Lights l{};
    // Intensities are in fifteenths: 15 gives 1.0 and 3 gives 0.2.
    const float a = pov.iAmbient * 0.06666667f;
    l.ambient[0] = l.ambient[1] = l.ambient[2] = a;
    l.ambient[3] = 1;
    float box[BOX_FLOATS];
    ModelBox(box);
    const float span = box[BOX_SIZE] + box[BOX_SIZE + 1] + box[BOX_SIZE + 2];
    const bool highlights = pov.uFlags & POV_SPECULAR;
    for (int i = 0; i < 4; i++) {
        const float az = -static_cast<float>(pov.iLightAngle[i][0]) * kDegToRad;
        const float el = static_cast<float>(pov.iLightAngle[i][1]) * kDegToRad;
        const float in = pov.iLightIntensity[i] * 0.06666667f;
        const GLfloat dir[3] = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), -std::sin(el)};
        for (int k = 0; k < 3; k++) {
            l.direction[i][k] = dir[k];
            // The direction has length 1, so each light sits at twice the sum of the box sides
            // from the centre. A box of 10 by 20 by 30 puts it 120 away, well outside the model.
            l.position[i][k] = box[BOX_CENTER + k] + 2 * span * dir[k];
            l.diffuse[i][k] = in;
            // The material's own specular colour is fixed at white in OpenGL_CreateContext, so a
            // zero here is what switches highlights off.
            l.specular[i][k] = highlights ? in : 0;
        }
        l.position[i][3] = l.diffuse[i][3] = l.specular[i][3] = 1;
    }
    l.on = pov.uFlags & POV_LIGHTING;
    return l;
}

// Into the current context, whose model-view matrix is the identity.
void ApplyLights(const Lights& l)
{
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, l.ambient);
    for (int i = 0; i < 4; i++) {
        const GLenum light = static_cast<GLenum>(GL_LIGHT0 + i);
        glLightfv(light, GL_POSITION, l.position[i]);
        glLightfv(light, GL_SPOT_DIRECTION, l.direction[i]);
        glLightfv(light, GL_DIFFUSE, l.diffuse[i]);
        glLightfv(light, GL_SPECULAR, l.specular[i]);
    }
    // Lighting and its four lights are switched together. With lighting off, facets show their
    // palette colour unshaded.
    for (GLenum cap :
         {GLenum(GL_LIGHTING), GLenum(GL_LIGHT0), GLenum(GL_LIGHT1), GLenum(GL_LIGHT2), GLenum(GL_LIGHT3)}) {
        if (l.on)
            glEnable(cap);
        else
            glDisable(cap);
    }
}

// The drawing window's context left to this frame, made now with the lights
// it would have been given.
void MakeOwedWindowContext()
{
    // Cleared before the attempt, so a failure is not repeated, with its warning box, at every
    // paint.
    windowContextOwed = false;
    if (!hwndDraw || !IsWindow(hwndDraw))
        return;
    HDC dc = GetDC(hwndDraw);
    const bool made = OpenGL_CreateContext(dc, OPENGL_KIND_WINDOW);
    ReleaseDC(hwndDraw, dc);
    // OpenGL_CreateContext has just set the lights of the point of view as it is now; the ones
    // recorded earlier replace them.
    if (made && owedLights)
        ApplyLights(*owedLights);
}

}  // namespace

extern "C" {

// A reset only zeroes the count and leaves the status bar as it is. Other calls add one dot and
// start again from an empty text after 199, so the text and its terminator fit the buffer.
void OpenGL_ProgressDots(int reset)
{
    if (reset == 1) {
        iOpenGLProgress = 0;
        return;
    }
    iOpenGLProgress = iOpenGLProgress + 1 >= kMaxDots ? 0 : iOpenGLProgress + 1;
    char dots[kMaxDots + 1];
    std::fill(dots, dots + iOpenGLProgress, '.');
    dots[iOpenGLProgress] = '\0';
    SetStatusPart1(dots);
}

int OpenGL_CreateContext(HDC dc, int kind)
{
    // One context at a time: a caller that forgot to release the old one
    // would otherwise leak it.
    if (hglrcCurrent)
        OpenGL_ReleaseContext();
    // The order is imposed by Windows: the device context needs a pixel format before
    // wglCreateContext accepts it. A failure from here on leaves no context at all, the previous
    // one having been released above.
    const PIXELFORMATDESCRIPTOR pfd = Descriptor(kind);
    const bool bitmap = kind == OPENGL_KIND_BITMAP;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0) {
        WarnFailure(bitmap ? 106 : 112);
        return 0;
    }
    if (!SetPixelFormat(dc, format, &pfd)) {
        WarnFailure(bitmap ? 107 : 113);
        return 0;
    }
    HGLRC rc = wglCreateContext(dc);
    if (!rc)
        return 0;
    if (!wglMakeCurrent(dc, rc)) {
        wglDeleteContext(rc);
        return 0;
    }
    hglrcCurrent = rc;
    // The caller's device context is not kept, only its window. A memory device context has no
    // window, which leaves hwndTarget null and makes OpenGL_Render draw through whatever is
    // current.
    hwndTarget = WindowFromDC(dc);
    if (hwndTarget && hwndTarget == hwndDraw)
        windowContextOwed = false;
    // A new context shares nothing with the old one: its list is gone too.
    iOpenGLList = 0;

    glEnable(GL_DEPTH_TEST);
    // The choice of material properties precedes the enable, as enabling at once copies the
    // current colour into whichever properties are selected.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat specular[] = {1, 1, 1, 1};
    const GLfloat emission[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    // Facets seen from behind are lit with their normal reversed, so the orientation of a facet
    // does not leave it dark.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // Needs the context to be current, and relies on the model-view matrix of a new context being
    // the identity, since light positions are transformed by it when set.
    OpenGL_SetLights();
    // Pushes filled facets slightly back in depth, so that outlines lying exactly on their edges
    // win the depth test instead of flickering through them.
    glPolygonOffset(1, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_NORMALIZE);
    return 1;
}

// The list can only be deleted with a context current, but its number is forgotten in either case,
// so the next frame compiles a new one.
void OpenGL_DeleteList(void)
{
    if (iOpenGLList && wglGetCurrentContext())
        glDeleteLists(static_cast<GLuint>(iOpenGLList), 1);
    iOpenGLList = 0;
}

void OpenGL_ReleaseContext(void)
{
    // The list goes first, while its context is still current. The context is then unbound before
    // it is deleted.
    OpenGL_DeleteList();
    HDC dc = wglGetCurrentDC();
    HGLRC rc = wglGetCurrentContext();
    wglMakeCurrent(nullptr, nullptr);
    if (rc)
        wglDeleteContext(rc);
    // Usually the current context and the recorded one are the same and already gone; the
    // comparison avoids deleting it twice.
    if (hglrcCurrent && hglrcCurrent != rc)
        wglDeleteContext(hglrcCurrent);
    hglrcCurrent = nullptr;
    hwndTarget = nullptr;
    if (dc && hwndDraw)
        ReleaseDC(hwndDraw, dc);
}

void OpenGL_SetLights(void)
{
    if (!pCurPov)
        return;
    // Without a context the lights cannot be set. They are recorded if the window's context is
    // still owed, and dropped otherwise.
    if (!wglGetCurrentContext()) {
        if (windowContextOwed)
            owedLights = LightsOfPov(*pCurPov);
        return;
    }
    ApplyLights(LightsOfPov(*pCurPov));
}

void OpenGL_LeaveWindowContextToFirstFrame(int leave)
{
    windowContextOwed = leave != 0;
    // Any earlier record is discarded first, so that without a point of view, or with leave at 0,
    // no old lights remain for the first frame.
    owedLights.reset();
    if (windowContextOwed && pCurPov)
        owedLights = LightsOfPov(*pCurPov);
}

void OpenGL_Render(const RECT* update, const RECT* view)
{
    if (windowContextOwed && !wglGetCurrentContext())
        MakeOwedWindowContext();
    if (!pCurPov || !update || !view || !wglGetCurrentContext())
        return;
    const Pov& pov = *pCurPov;
    HDC frameDc = nullptr;
    // Rebinds the context to a device context that belongs to this frame. If that fails, frameDc
    // goes back to null and the frame continues on what was current.
    if (hwndTarget && IsWindow(hwndTarget) && hglrcCurrent) {
        frameDc = GetDC(hwndTarget);
        if (!wglMakeCurrent(frameDc, hglrcCurrent)) {
            ReleaseDC(hwndTarget, frameDc);
            frameDc = nullptr;
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float box[BOX_FLOATS];
    ModelBox(box);
    // The same factor must serve the projection, the clip plane and the list. The list keeps the
    // factor it was compiled with, so a change of factor calls for OpenGL_DeleteList before the
    // next frame.
    const float w = NormalizeFactor(box);
    if (Model_IsOrthoView(iLastShow))
        SetOrthoProjection(box, w, view);
    else
        SetPerspectiveProjection(pov, w, update);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    GLubyte back[3];
    PaletteRgb(pov.iBackColor1, back);
    glClearColor(back[0] / 255.0f, back[1] / 255.0f, back[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetClipPlane(w);

    bool abandoned = false;
    if (iOpenGLList == 0)
        abandoned = !CompileList(w, pov.uFlags);
    if (iOpenGLList)
        glCallList(static_cast<GLuint>(iOpenGLList));
    // What an abandoned compilation holds is shown once; the next paint
    // starts over rather than keep a model with layers missing.
    if (abandoned)
        OpenGL_DeleteList();
    glFlush();
    SwapBuffers(frameDc ? frameDc : wglGetCurrentDC());
    if (frameDc)
        ReleaseDC(hwndTarget, frameDc);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Settings dialog

namespace {

enum {
    kDialogId = 177,
    kLayerCombo = 1438,
    kAngleBar = 1439,
    kAngleText = 1440,
    kRadioWire = 1441,
    kRadioOpenGL = 1443,
    kCheckClip = 1475,
    kCheckNormalize = 1476,
    kGroupItem = -1,
    kAllItem = -2,
    kMaxAngleDeg = 150
};

// Holds the layer by pointer, so the layers must outlive the dialog for Cancel to write the angles
// back.
struct AngleSnapshot {
    Layer* layer;
    float angle;
};

// Lives on the stack of OpenGLSetup_EditSettings for the length of the modal dialog. The font is
// made in WM_INITDIALOG and deleted in WM_DESTROY.
struct SetupState {
    std::vector<AngleSnapshot> saved;
    HFONT underlined = nullptr;
};

// Unlike ForEachShownLayer, this also visits layers that Layer_Ok refuses, so their angles are
// saved and restored as well.
template <typename F> void ForEachUserLayer(F f)
{
    if (!pLayer)
        return;
    for (int i = std::max(iFirstLayer, 0); i <= iLastLayer; i++)
        if (pLayer[i])
            f(pLayer[i]);
}

// The list has the vertex normals built in, so a new smoothing angle shows only after the list is
// dropped and compiled again.
void RedrawIfOpenGL()
{
    if (!pCurPov || pCurPov->iRenderMode != RENDER_OPENGL)
        return;
    OpenGL_DeleteList();
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

int AngleDegrees(const Layer* layer)
{
    const float deg = layer->flSmoothAngle * kRadToDeg;
    // Written as a negated test so that a value that is not a number gives 0 too. The result is
    // cut to whole degrees and held within the slider's range of 0 to 150: 30.7 gives 30.
    if (!(deg > 0))
        return 0;
    return deg >= static_cast<float>(kMaxAngleDeg) ? static_cast<int>(kMaxAngleDeg) : static_cast<int>(deg);
}

void ShowAngle(HWND dlg, int degrees)
{
    // Moving the slider by message sends no WM_HSCROLL back, so showing an angle does not store
    // it.
    SendDlgItemMessage(dlg, kAngleBar, TBM_SETPOS, TRUE, degrees);
    char text[16];
    snprintf(text, sizeof text, "%i", degrees);
    SetDlgItemText(dlg, kAngleText, text);
}

LRESULT ChosenItemData(HWND dlg)
{
    const LRESULT sel = SendDlgItemMessage(dlg, kLayerCombo, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR)
        return CB_ERR;
    return SendDlgItemMessage(dlg, kLayerCombo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
}

void FillLayerCombo(HWND dlg)
{
    auto add = [&](const char* text, LPARAM data) {
        const LRESULT at = SendDlgItemMessage(dlg, kLayerCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at != CB_ERR && at != CB_ERRSPACE)
            SendDlgItemMessage(dlg, kLayerCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
        return at;
    };
    add(LS(26660), kGroupItem);
    add(LS(26670), kAllItem);
    std::vector<Layer*> layers;
    ForEachUserLayer([&](Layer* l) { layers.push_back(l); });
    // Sorts a copy of the pointers by layer number; the layer table keeps its own order.
    std::sort(layers.begin(), layers.end(), [](const Layer* a, const Layer* b) { return a->iNum < b->iNum; });
    for (Layer* l : layers) {
        char text[64];
        // The name is cut to 40 characters, which with the number always fits the buffer.
        snprintf(text, sizeof text, "%03i %.40s", l->iNum, l->szName);
        const LRESULT at = add(text, l->iNum);
        if (l == pLayerCur && at >= 0)
            SendDlgItemMessage(dlg, kLayerCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

// Writes straight into the layers, so the drawing follows the slider while the dialog is open.
// Cancel relies on the angles saved beforehand to undo this.
void StoreAngle(HWND dlg, int degrees)
{
    const float angle = degrees * kDegToRad;
    const LRESULT data = ChosenItemData(dlg);
    if (data == CB_ERR)
        return;
    if (data == kGroupItem)
        ForEachUserLayer([&](Layer* l) {
            if (Layer_Ok(l))
                l->flSmoothAngle = angle;
        });
    else if (data == kAllItem)
        ForEachUserLayer([&](Layer* l) { l->flSmoothAngle = angle; });
    else if (Layer* l = Layer_GetPtr(static_cast<int>(data)))
        l->flSmoothAngle = angle;
    RedrawIfOpenGL();
}

uint32_t TextColourOver(int backIndex)
{
    PALETTEENTRY e{};
    // If the palette cannot be read the entry stays black, and the text comes out white.
    if (hPalette && backIndex >= 0 && backIndex <= 255)
        GetPaletteEntries(hPalette, static_cast<UINT>(backIndex), 1, &e);
    int h = 0, l = 0, s = 0;
    Palette_RGBtoHLS(RGB(e.peRed, e.peGreen, e.peBlue), &h, &l, &s);
    return l <= 120 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void DrawComboItem(const DRAWITEMSTRUCT* di, SetupState* state)
{
    // Windows asks for item -1 when there is no item to draw, as when the combo box is empty or
    // nothing is selected.
    if (static_cast<int>(di->itemID) < 0)
        return;
    HDC dc = di->hDC;
    const RECT r = di->rcItem;
    const int data = static_cast<int>(di->itemData);
    Layer* layer = data >= 0 ? Layer_GetPtr(data) : nullptr;
    char text[96] = "";
    SendMessage(di->hwndItem, CB_GETLBTEXT, di->itemID, reinterpret_cast<LPARAM>(text));
    const char* number = text;
    const char* name = text;
    char numberText[8] = "";
    // For a layer, number and name are read from the layer itself so that they can go in separate
    // columns. Other entries show their stored text and leave the number column blank.
    if (layer) {
        snprintf(numberText, sizeof numberText, "%03i", layer->iNum);
        number = numberText;
        name = layer->szName;
    } else {
        number = "";
    }
    HGDIOBJ oldFont = nullptr;
    if (layer && layer == pLayerCur && state->underlined)
        oldFont = SelectObject(dc, state->underlined);
    SetBkMode(dc, TRANSPARENT);
    const int midY = r.top + 1;
    if (di->itemState & ODS_SELECTED) {
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(dc, r.left + 2, midY, number, static_cast<int>(strlen(number)));
        TextOut(dc, r.left + 27, midY, name, static_cast<int>(strlen(name)));
    } else {
        // An unselected row has a number column 24 pixels wide in the menu colour. The rest is
        // filled with the view's background, so the layer name appears in its drawing colour on
        // the ground it will have in the view.
        RECT box{r.left, r.top, r.left + 24, r.bottom};
        HBRUSH menu = CreateSolidBrush(GetSysColor(COLOR_MENU));
        FillRect(dc, &box, menu);
        DeleteObject(menu);
        RECT rest{r.left + 24, r.top, r.right, r.bottom};
        const int back = pCurPov ? pCurPov->iBackColor1 : 0;
        HBRUSH fill = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(std::clamp(back, 0, 255))));
        FillRect(dc, &rest, fill);
        DeleteObject(fill);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, r.left + 24, r.top, nullptr);
        LineTo(dc, r.left + 24, r.bottom);
        SelectObject(dc, oldPen);
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        TextOut(dc, r.left + 2, midY, number, static_cast<int>(strlen(number)));
        SetTextColor(dc, layer ? PALETTEINDEX(static_cast<WORD>(std::clamp(Layer_GetDrawColorIndex(layer), 0, 255)))
                               : TextColourOver(back));
        TextOut(dc, r.left + 27, midY, name, static_cast<int>(strlen(name)));
    }
    // The combo box owns this device context, and the underlined font must not be selected in it
    // when WM_DESTROY deletes the font.
    if (oldFont)
        SelectObject(dc, oldFont);
}

INT_PTR CALLBACK SetupProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the pointer; messages that arrive earlier must not rely
    // on it.
    auto* state = reinterpret_cast<SetupState*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        state = reinterpret_cast<SetupState*>(lParam);
        EnumChildWindows(dlg, CommonDialog_SubClassControl, 2);
        LOGFONT lf{};
        lf.lfHeight = -11;
        lf.lfUnderline = TRUE;
        snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "MS Sans Serif");
        state->underlined = CreateFontIndirect(&lf);
        FillLayerCombo(dlg);
        SendDlgItemMessage(dlg, kAngleBar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kMaxAngleDeg));
        ShowAngle(dlg, pLayerCur ? AngleDegrees(pLayerCur) : 0);
        CheckRadioButton(dlg, kRadioWire, kRadioOpenGL, bOpenGLInteractiveWire == 1 ? kRadioWire : kRadioOpenGL);
        CheckDlgButton(dlg, kCheckClip, bOpenGLClipPlane ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, kCheckNormalize, bOpenGLNormalize ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    // Windows can send this before WM_INITDIALOG for an owner-drawn combo box, so it uses nothing
    // from the state.
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mi && mi->CtlID == kLayerCombo) {
            mi->itemHeight = 15;
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!di || di->CtlID != kLayerCombo || !state)
            return FALSE;
        DrawComboItem(di, state);
        return TRUE;
    }
    case WM_HSCROLL: {
        // The position is read from the slider because the message itself carries one only for
        // thumb movements, not for arrow keys or clicks on the track.
        const int pos = static_cast<int>(SendDlgItemMessage(dlg, kAngleBar, TBM_GETPOS, 0, 0));
        char text[16];
        snprintf(text, sizeof text, "%i", pos);
        SetDlgItemText(dlg, kAngleText, text);
        StoreAngle(dlg, pos);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kLayerCombo:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const LRESULT data = ChosenItemData(dlg);
                // Only entries tied to a layer have one angle to show; for the others, with
                // negative data, the slider stays where it is.
                if (data >= 0)
                    if (Layer* l = Layer_GetPtr(static_cast<int>(data)))
                        ShowAngle(dlg, AngleDegrees(l));
            }
            return TRUE;
        case IDOK:
            // Only the three switches are stored here. The angles are already in the layers.
            bOpenGLInteractiveWire = IsDlgButtonChecked(dlg, kRadioWire) == BST_CHECKED ? 1 : 0;
            bOpenGLClipPlane = IsDlgButtonChecked(dlg, kCheckClip) == BST_CHECKED ? 1 : 0;
            bOpenGLNormalize = IsDlgButtonChecked(dlg, kCheckNormalize) == BST_CHECKED ? 1 : 0;
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        if (state && state->underlined) {
            DeleteObject(state->underlined);
            state->underlined = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" int OpenGLSetup_EditSettings(void)
{
    // Only the smoothing angles can change before OK, so only they are kept
    // aside for Cancel; copying whole layer records back would also undo
    // anything a repaint did to their arrays meanwhile.
    SetupState state;
    ForEachUserLayer([&](Layer* l) { state.saved.push_back({l, l->flSmoothAngle}); });
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&OpenGLSetup_EditSettings));
    const int result = static_cast<int>(DialogBoxParam(module, MAKEINTRESOURCE(kDialogId), Utils_GetBoxOwner(),
                                                       SetupProc, reinterpret_cast<LPARAM>(&state)));
    // Also taken when the dialog could not be created. The list may have been compiled with a
    // trial angle meanwhile, so it is dropped after the angles are restored.
    if (result != IDOK) {
        for (const AngleSnapshot& s : state.saved)
            s.layer->flSmoothAngle = s.angle;
        RedrawIfOpenGL();
    }
    return result;
}
