// SwfSamples <output folder> <Latin font file> <CJK font file>: draws eight scenes with Java2D and
// writes each three ways into the folder: <scene>.swf and <scene>.pdf through FreeHEP's vector
// drivers, and <scene>.png as Java2D itself rasterises it (antialiased, on white). The page
// player's tests compare their raster of each SWF with the PNG and with pdftoppm's raster of the
// PDF; the photos are made here, so nothing outside the program goes into the samples.
//
// Run by java on the command line (java SwfSamples.java, with FreeHEP's jars on the class path).
import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.GradientPaint;
import java.awt.Graphics2D;
import java.awt.Insets;
import java.awt.RenderingHints;
import java.awt.geom.AffineTransform;
import java.awt.geom.Ellipse2D;
import java.awt.geom.GeneralPath;
import java.awt.geom.Rectangle2D;
import java.awt.geom.RoundRectangle2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.Properties;
import javax.imageio.ImageIO;
import org.freehep.graphicsbase.util.UserProperties;
import org.freehep.graphicsio.ImageConstants;
import org.freehep.graphicsio.pdf.PDFGraphics2D;
import org.freehep.graphicsio.swf.SWFGraphics2D;
import org.freehep.graphics2d.VectorGraphics;

public final class SwfSamples {
  interface Scene {
    void draw(Graphics2D g);
  }

  static Font latin;
  static Font cjk;

  public static void main(String[] args) throws Exception {
    if (args.length != 3) {
      System.err.println("usage: SwfSamples <output folder> <Latin font file> <CJK font file>");
      System.exit(2);
    }
    File out = new File(args[0]);
    out.mkdirs();
    latin = Font.createFont(Font.TRUETYPE_FONT, new File(args[1]));
    cjk = Font.createFonts(new File(args[2]))[0];
    write(out, "paths", 400, 300, SwfSamples::paths);
    write(out, "strokes", 400, 300, SwfSamples::strokes);
    write(out, "gradients", 400, 300, SwfSamples::gradients);
    write(out, "alpha", 400, 300, SwfSamples::alpha);
    write(out, "cjk_text", 400, 300, SwfSamples::cjkText);
    write(out, "jpeg_photo", 400, 300, g -> photo(g, ImageConstants.JPG));
    write(out, "png_photo", 400, 300, g -> photo(g, ImageConstants.ZLIB));
    write(out, "a4_page", 595, 842, SwfSamples::a4Page);
  }

  static void write(File dir, String name, int w, int h, Scene scene) throws Exception {
    Dimension size = new Dimension(w, h);
    // Java2D's own raster.
    BufferedImage png = new BufferedImage(w, h, BufferedImage.TYPE_INT_RGB);
    Graphics2D g = png.createGraphics();
    g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
    g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
    g.setRenderingHint(RenderingHints.KEY_FRACTIONALMETRICS, RenderingHints.VALUE_FRACTIONALMETRICS_ON);
    g.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
    g.setColor(Color.WHITE);
    g.fillRect(0, 0, w, h);
    scene.draw(g);
    g.dispose();
    ImageIO.write(png, "png", new File(dir, name + ".png"));

    SWFGraphics2D swf = new SWFGraphics2D(new File(dir, name + ".swf"), size);
    Properties swfProps = new UserProperties();
    UserProperties.setProperty(swfProps, SWFGraphics2D.BACKGROUND, true);
    UserProperties.setProperty(swfProps, SWFGraphics2D.BACKGROUND_COLOR, Color.WHITE);
    swf.setProperties(swfProps);
    drawVector(swf, scene);

    PDFGraphics2D pdf = new PDFGraphics2D(new File(dir, name + ".pdf"), size);
    Properties pdfProps = new UserProperties();
    // The driver takes its own key as the name of a custom size.
    pdfProps.setProperty(PDFGraphics2D.PAGE_SIZE, PDFGraphics2D.CUSTOM_PAGE_SIZE);
    UserProperties.setProperty(pdfProps, PDFGraphics2D.CUSTOM_PAGE_SIZE, size);
    UserProperties.setProperty(pdfProps, PDFGraphics2D.PAGE_MARGINS, new Insets(0, 0, 0, 0));
    UserProperties.setProperty(pdfProps, PDFGraphics2D.FIT_TO_PAGE, false);
    UserProperties.setProperty(pdfProps, PDFGraphics2D.EMBED_FONTS, true);
    pdf.setProperties(pdfProps);
    drawVector(pdf, scene);
  }

  static void drawVector(VectorGraphics g, Scene scene) {
    g.startExport();
    scene.draw(g);
    g.endExport();
  }

  static void paths(Graphics2D g) {
    GeneralPath star = new GeneralPath();
    for (int i = 0; i < 10; ++i) {
      double r = i % 2 == 0 ? 110 : 45, a = Math.PI / 5 * i - Math.PI / 2;
      double x = 130 + r * Math.cos(a), y = 150 + r * Math.sin(a);
      if (i == 0) star.moveTo(x, y);
      else star.lineTo(x, y);
    }
    star.closePath();
    g.setColor(new Color(220, 40, 40));
    g.fill(star);
    GeneralPath curve = new GeneralPath();
    curve.moveTo(250, 60);
    curve.curveTo(390, 40, 390, 200, 300, 260);
    curve.quadTo(230, 200, 250, 60);
    curve.closePath();
    g.setColor(new Color(30, 120, 200));
    g.fill(curve);
    // A ring: the hole is the odd-even rule's.
    GeneralPath ring = new GeneralPath(GeneralPath.WIND_EVEN_ODD);
    ring.append(new Ellipse2D.Double(40, 220, 70, 70), false);
    ring.append(new Ellipse2D.Double(60, 240, 30, 30), false);
    g.setColor(new Color(40, 160, 60));
    g.fill(ring);
  }

  static void strokes(Graphics2D g) {
    g.setColor(Color.BLACK);
    for (int i = 0; i < 6; ++i) {
      g.setStroke(new BasicStroke(1 + i * 2, BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND));
      g.drawLine(30, 30 + i * 40, 370, 50 + i * 40);
    }
    g.setColor(new Color(200, 100, 0));
    g.setStroke(new BasicStroke(8));
    g.draw(new RoundRectangle2D.Double(60, 60, 280, 180, 40, 40));
    g.setColor(new Color(90, 0, 160));
    g.setStroke(new BasicStroke(5));
    g.draw(new Ellipse2D.Double(150, 100, 100, 100));
  }

  static void gradients(Graphics2D g) {
    g.setPaint(new GradientPaint(0, 0, new Color(255, 230, 0), 400, 0, new Color(0, 90, 220)));
    g.fill(new Rectangle2D.Double(0, 0, 400, 150));
    g.setPaint(new GradientPaint(0, 150, new Color(240, 240, 240), 0, 300, new Color(150, 20, 60)));
    g.fill(new Rectangle2D.Double(0, 150, 400, 150));
    g.setPaint(new GradientPaint(100, 80, Color.WHITE, 300, 220, new Color(20, 140, 20)));
    g.fill(new Ellipse2D.Double(100, 80, 200, 140));
  }

  static void alpha(Graphics2D g) {
    g.setColor(new Color(255, 0, 0, 160));
    g.fill(new Ellipse2D.Double(60, 40, 180, 180));
    g.setColor(new Color(0, 160, 0, 160));
    g.fill(new Ellipse2D.Double(160, 40, 180, 180));
    g.setColor(new Color(0, 0, 255, 160));
    g.fill(new Ellipse2D.Double(110, 110, 180, 180));
  }

  static void cjkText(Graphics2D g) {
    g.setColor(new Color(10, 10, 10));
    g.setFont(cjk.deriveFont(Font.PLAIN, 48f));
    g.drawString("会议文档", 30, 90);
    g.setFont(cjk.deriveFont(Font.PLAIN, 28f));
    g.drawString("共享页面 第一页", 30, 160);
    g.setColor(new Color(180, 0, 0));
    g.setFont(cjk.deriveFont(Font.PLAIN, 64f));
    g.drawString("白板", 30, 260);
  }

  // A photo made here: smooth colour fields with a sun and fine stripes, so that both JPEG and
  // PNG have something to keep.
  static BufferedImage photo() {
    BufferedImage img = new BufferedImage(320, 240, BufferedImage.TYPE_INT_RGB);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        double sky = y / 240.0;
        int r = (int) (70 + 120 * sky), gr = (int) (130 + 80 * sky), b = (int) (230 - 90 * sky);
        double d = Math.hypot(x - 240, y - 60);
        if (d < 35) {
          r = 255;
          gr = 220;
          b = 60;
        }
        if (y > 170) {
          r = 40 + (x / 8 % 2) * 30;
          gr = 120 + (int) (40 * Math.sin(x / 15.0));
          b = 40;
        }
        img.setRGB(x, y, (r << 16) | (gr << 8) | b);
      }
    }
    return img;
  }

  static void photo(Graphics2D g, String format) {
    if (g instanceof VectorGraphics) {
      Properties p = new UserProperties();
      p.setProperty(SWFGraphics2D.WRITE_IMAGES_AS, format);
      p.setProperty(PDFGraphics2D.WRITE_IMAGES_AS, format);
      ((VectorGraphics) g).setProperties(p);
    }
    g.drawImage(photo(), new AffineTransform(1, 0, 0, 1, 40, 30), null);
    g.setColor(Color.BLACK);
    g.setStroke(new BasicStroke(2));
    g.draw(new Rectangle2D.Double(40, 30, 320, 240));
  }

  static void a4Page(Graphics2D g) {
    g.setPaint(new GradientPaint(0, 0, new Color(250, 250, 255), 0, 842, new Color(210, 220, 245)));
    g.fill(new Rectangle2D.Double(0, 0, 595, 842));
    g.setColor(new Color(20, 40, 90));
    g.setFont(latin.deriveFont(Font.PLAIN, 28f));
    g.drawString("Quarterly review", 50, 80);
    g.setFont(cjk.deriveFont(Font.PLAIN, 20f));
    g.drawString("季度回顾 会议资料", 50, 115);
    g.setColor(new Color(30, 30, 30));
    g.setFont(latin.deriveFont(Font.PLAIN, 11f));
    for (int line = 0; line < 24; ++line)
      g.drawString("Line " + (line + 1) + " of the page text, with figures 1234.56 and a few more words.", 50,
                   150 + line * 16);
    for (int i = 0; i < 8; ++i) {
      g.setColor(new Color(40 + i * 25, 90, 200 - i * 15));
      g.fill(new Rectangle2D.Double(60 + i * 60, 760 - (i + 2) * 25, 40, (i + 2) * 25));
    }
    g.setColor(Color.BLACK);
    g.setStroke(new BasicStroke(1.5f));
    g.drawLine(50, 760, 545, 760);
    g.drawImage(photo(), new AffineTransform(0.5, 0, 0, 0.5, 385, 560), null);
  }
}
