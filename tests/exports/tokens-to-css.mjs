// Builds CSS custom properties from a design tokens file with Style
// Dictionary, as a web project's build would:
//   node tokens-to-css.mjs TOKENS.json OUT-FOLDER
// Style Dictionary 4 reads the Design Tokens Community Group format
// (usesDtcg) but its color transforms take only a string $value; the
// format's color object ({colorSpace, components, hex}) is turned into a
// CSS color by this value transform, from its sRGB components.
import StyleDictionary from 'style-dictionary';

const [tokens, out] = process.argv.slice(2);

StyleDictionary.registerTransform({
  name: 'color/dtcg-srgb',
  type: 'value',
  transitive: true,
  filter: (token) => token.$type === 'color' && typeof token.$value === 'object',
  transform: (token) => {
    const { colorSpace, components } = token.$value;
    if (colorSpace !== 'srgb') throw new Error(`${token.name}: color space ${colorSpace}`);
    return '#' + components.map((c) => Math.round(c * 255).toString(16).padStart(2, '0')).join('');
  },
});

const sd = new StyleDictionary({
  source: [tokens],
  usesDtcg: true,
  log: { verbosity: 'silent' },
  platforms: {
    css: {
      transforms: ['attribute/cti', 'name/kebab', 'color/dtcg-srgb'],
      buildPath: out.endsWith('/') ? out : out + '/',
      files: [{ destination: 'variables.css', format: 'css/variables' }],
    },
  },
});
await sd.buildAllPlatforms();
